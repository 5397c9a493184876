#!/usr/bin/env bash
# Makes the Debian package of the build into a temporary folder and checks
# its name, its dependencies and that it holds what an install holds.
# Run: bash package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d /tmp/cantorel-package-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1) || {
  cat "$tmp/cpack.log" >&2
  exit 1
}
version=$("$build/cantorel-cli" --version | sed -n '1s/^cantorel-cli (Cantorel) //p')
deb=$tmp/cantorel_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $deb: $(ls "$tmp")" >&2; exit 1; }

[ "$(dpkg-deb -f "$deb" Package)" = cantorel ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
# What the build and the download run, and the libraries the programs link.
for p in texlive-latex-base texlive-latex-recommended texlive-latex-extra texlive-music \
         cm-super texlive-luatex fonts-noto-core fonts-noto-cjk wget libwxgtk3.2 libwxbase3.2 libutf8proc; do
  grep -Eq "(^|, )$p[-0-9a-z.+]*( \(|,|$)" <<<"$depends" || fail "no dependency on $p: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for f in ./usr/bin/cantorel ./usr/bin/cantorel-cli ./usr/share/cantorel/chords.txt \
         ./usr/share/doc/cantorel/examples/demo.ctp \
         ./usr/share/applications/org.cantorel.Cantorel.desktop \
         ./usr/share/icons/hicolor/scalable/apps/org.cantorel.Cantorel.svg \
         ./usr/share/metainfo/org.cantorel.Cantorel.metainfo.xml \
         ./usr/share/man/man1/cantorel.1 ./usr/share/man/man1/cantorel-cli.1; do
  grep -qx -- "$f" <<<"$contents" || fail "not in the package: $f"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package: all checks passed"

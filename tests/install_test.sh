#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a user gets:
# every file in its place and valid for the tools that read it (desktop
# entry, AppStream metadata, icon, man pages), then the installed programs
# run from an empty folder with a fresh home, the window started as its menu
# entry starts it.
# Run: bash install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d /tmp/cantorel-install-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
id=org.cantorel.Cantorel
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
icon=$prefix/share/icons/hicolor/scalable/apps/$id.svg
for f in bin/cantorel bin/cantorel-cli share/cantorel/chords.txt \
         share/doc/cantorel/examples/demo.ctp share/doc/cantorel/examples/chords.txt \
         share/doc/cantorel/examples/chordpro/fiume-lento.cho \
         share/man/man1/cantorel.1 share/man/man1/cantorel-cli.1; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for f in "$desktop" "$metainfo" "$icon"; do [ -f "$f" ] || fail "not installed: $f"; done
for f in cantorel cantorel-cli; do [ -x "$prefix/bin/$f" ] || fail "not executable: bin/$f"; done
cmp -s "$prefix/share/cantorel/chords.txt" "$prefix/share/doc/cantorel/examples/chords.txt" ||
  fail "the installed dictionary is not the example one"

# The desktop entry: no error and no warning (a hint that it names two main
# categories, Audio and Office, is expected).
if ! out=$(desktop-file-validate "$desktop" 2>&1) || grep -Eiq "error|warning" <<<"$out"; then
  fail "desktop-file-validate: $out"
fi
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"
grep -qx "Exec=cantorel --songbook-folder" "$desktop" || fail "unexpected Exec line"
if ! out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
  fail "appstreamcli validate: $out"
fi
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch the desktop entry"
xmllint --noout "$icon" || fail "the icon is no well-formed XML"
grep -q "<svg" "$icon" || fail "the icon is no SVG"

# One version everywhere: the programs, the metadata's release, the man pages.
version=$("$prefix/bin/cantorel-cli" --version | sed -n '1s/^cantorel-cli (Cantorel) //p')
[ -n "$version" ] || fail "cantorel-cli --version: no version"
[ "$("$prefix/bin/cantorel" --version)" = "cantorel (Cantorel) $version" ] ||
  fail "cantorel --version disagrees"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" ||
  fail "no release entry for $version"

# The man pages render without a warning, with the usual sections.
for page in cantorel cantorel-cli; do
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1" 2>&1 >"$tmp/$page.txt") ||
    fail "man -l $page.1 failed"
  [ -z "$warnings" ] || fail "man -l $page.1: $warnings"
  for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" "SEE ALSO"; do
    grep -q "^$section" "$tmp/$page.txt" || fail "$page(1) has no $section"
  done
  grep -q "Cantorel $version" "$tmp/$page.txt" || fail "$page(1) does not show $version"
done
for option in --extended-chords --force --no-pdf --transpose; do
  grep -q -- "$option" "$tmp/cantorel-cli.txt" || fail "cantorel-cli(1) does not tell $option"
done

# The installed programs, from an empty folder with a fresh home and nothing
# of this environment.
# (The sanitizer settings of a sanitizer build are kept.)
mkdir "$tmp/home" "$tmp/empty"
keep=("PATH=$prefix/bin:/usr/bin:/bin" "LANG=C.UTF-8")
for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS NO_AT_BRIDGE; do
  if [ -n "${!v:-}" ]; then keep+=("$v=${!v}"); fi
done
clean=(env -i "HOME=$tmp/home" "${keep[@]}")
cd "$tmp/empty"
out=$("${clean[@]}" cantorel-cli fingering C 2>"$tmp/err")
[ "$out" = "{x,p3,p2,n,p1,n}" ] || fail "fingering C from an empty folder: $out"
[ "$(wc -l <"$tmp/err")" = 1 ] && grep -q "$prefix/share/cantorel/chords.txt" "$tmp/err" ||
  fail "fingering does not say which dictionary it uses: $(cat "$tmp/err")"
"${clean[@]}" cantorel-cli --help >"$tmp/help" || fail "cantorel-cli --help failed"
head -1 "$tmp/help" | grep -q "^Usage: cantorel-cli" || fail "--help: no usage line first"

# The example songbook, copied without its dictionary: the figures come from
# the installed one, and the progress says so once.
cp -r "$prefix/share/doc/cantorel/examples" "$tmp/book"
rm "$tmp/book/chords.txt"
cd "$tmp/book"
if ! "${clean[@]}" cantorel-cli build demo.ctp >"$tmp/out" 2>"$tmp/err"; then
  fail "building the example songbook failed: $(cat "$tmp/err")"
fi
[ "$(grep -c "installed one, $prefix/share/cantorel/chords.txt" "$tmp/out")" = 1 ] ||
  fail "the progress does not say once that the installed dictionary is used: $(cat "$tmp/out")"
[ -s demo-songbook.pdf ] || fail "no PDF"
grep -q 'chord{t}{n,p2,n,p1,n,n}{E7}' ./*.tex || fail "no diagram of E7 in the song files"

# The window as the menu starts it: in the songbook folder of the fresh home,
# made and given the dictionary.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
start_window() {  # HOME of the run, then where its folder must be
  local home=$1 expected=$2
  cd "$tmp/start"
  env -i "HOME=$home" "${keep[@]}" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" sh -c '
      '"$exec_line"' & pid=$!
      for i in $(seq 300); do
        [ "$(readlink /proc/$pid/cwd)" = "$1" ] && [ -f "$1/chords.txt" ] && break
        sleep 0.1
      done
      readlink /proc/$pid/cwd
      kill $pid; wait $pid || true' sh "$expected" >"$tmp/cwd" 2>"$tmp/window.err" || true
  [ "$(cat "$tmp/cwd")" = "$expected" ] ||
    fail "the window started from the menu works in '$(cat "$tmp/cwd")', not $expected ($(cat "$tmp/window.err"))"
  cmp -s "$expected/chords.txt" "$prefix/share/cantorel/chords.txt" ||
    fail "no dictionary copied into $expected"
}
if command -v xvfb-run >/dev/null; then
  mkdir "$tmp/start"
  start_window "$tmp/home" "$tmp/home/Cantorel"
  mkdir -p "$tmp/home2/.config"
  echo 'XDG_DOCUMENTS_DIR="$HOME/Dokumente"' >"$tmp/home2/.config/user-dirs.dirs"
  start_window "$tmp/home2" "$tmp/home2/Dokumente/Cantorel"
  [ -z "$(ls -A "$tmp/start")" ] || fail "the window wrote into the folder it was started from"
  # An unknown argument is a usage error.
  status=0
  env -i "HOME=$tmp/home" "${keep[@]}" \
    xvfb-run -a cantorel --bogus >/dev/null 2>"$tmp/err" || status=$?
  [ "$status" = 2 ] && grep -q "Try 'cantorel --help'" "$tmp/err" ||
    fail "cantorel --bogus: status $status, $(cat "$tmp/err")"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install: all checks passed"

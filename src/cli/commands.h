#pragma once
// Subcommands of cantorel-cli. Each returns the process exit status:
// 0 success, 1 failure (reason on standard error), 2 usage error.
int cmd_song(int argc, char** argv);
int cmd_fingering(int argc, char** argv);
int cmd_build(int argc, char** argv);
int cmd_import(int argc, char** argv);
int cmd_export(int argc, char** argv);
int usage();

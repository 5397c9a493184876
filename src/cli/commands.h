#pragma once
// Subcommands of cantorel-cli. Each returns the process exit status:
// 0 success, 1 failure (reason on standard error), 2 usage error.
int cmd_song(int argc, char** argv);
int cmd_fingering(int argc, char** argv);
int cmd_build(int argc, char** argv);
int cmd_import(int argc, char** argv);
int cmd_export(int argc, char** argv);
int cmd_help(int argc, char** argv);
// The synopsis and a hint on standard error; returns 2.
int usage();
// The general help, the version: on standard output, 0.
int print_help();
int print_version();
// Whether --help or -h stands among a command's arguments.
bool asks_for_help(int argc, char** argv);

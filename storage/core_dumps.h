#pragma once

// Programs that read API keys from the credential store call this first
// thing in main: a crash then leaves no core file, and no other process of
// the user can read the program's memory through the debugger interface, so
// a key that happens to be in memory stays there. One source file per
// platform implements it, chosen by the build.
namespace tavrion::storage {

void keep_secrets_out_of_core_dumps();

}  // namespace tavrion::storage

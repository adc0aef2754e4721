// The program's entry: edit the environment while this is the only thread, then run.
#include <malloc.h>

#include "lib/environment.hh"
#include "app/run.hh"

int main(int argc, char** argv) {
  // glibc raises its threshold for mapping large blocks to the largest one freed, and from then on
  // keeps blocks that size in its arenas once freed: a document's bytes, read or saved once on a
  // worker thread, would stay resident in that thread's arena. A fixed threshold gives them back.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  lib::environment::ProcessVariables variables;
  lib::environment::edit(variables);
  app::run(argc, argv);
}

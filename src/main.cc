// The program's entry: edit the environment while this is the only thread, then run.
#include "lib/environment.hh"
#include "lib/run.hh"

int main(int argc, char** argv) {
  lib::environment::ProcessVariables variables;
  lib::environment::edit(variables);
  lib::run(argc, argv);
}

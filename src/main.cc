// The program's entry: edit the environment while this is the only thread, then run.
#include "lib/environment.hh"
#include "app/run.hh"

int main(int argc, char** argv) {
  lib::environment::ProcessVariables variables;
  lib::environment::edit(variables);
  app::run(argc, argv);
}

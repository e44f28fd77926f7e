// Start-up of the Linux build: keep the parameters, run the program.
#include "platform/host/process/parameters.h"
#include "run/program_run.h"

int main(int argc, char** argv) {
    SetParameters(argc, argv);
    Main();
}

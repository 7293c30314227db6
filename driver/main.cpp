/*
 * Runs the program on the process console and returns its status.
 */
#include "driver/run.h"

int main(int argc, char** argv) { return vantrel_main(argc, argv, process_console()); }

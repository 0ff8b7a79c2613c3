/*
 * Passes the command line to runBursalix and returns its result as exit code.
 */
#include "shell/startup/Startup.h"

int main(int argc, char **argv)
{
    return runBursalix(argc, argv);
}

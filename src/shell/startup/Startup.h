#pragma once

// Runs the whole program: start-up, the main menu's event loop and shutdown.
int runBursalix(int argc, char **argv);

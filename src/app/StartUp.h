#pragma once
// Runs the program: the headless converter when asked for, else the desktop
// program starting with the splash window.
int runTulivo(int argc, char *argv[]);

#include "StartUp.h"

int main(int argc, char *argv[]) { return runTulivo(argc, argv); }

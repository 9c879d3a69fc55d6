#include "StartUp.h"
#include "UsageCounter.h"

int main(int argc, char *argv[])
{
    // The program counts its starts; the tests, which link everything but
    // this file, never touch a counter file they did not bring.
    setUsageCounterEnabled(true);
    return runTulivo(argc, argv);
}

/*
 * Passes the process arguments to RunVarnex, whose result becomes the exit code.
 */
#include "app/VarnexApplication.h"

int main(int argc, char **argv)
{
    return RunVarnex(argc, argv);
}

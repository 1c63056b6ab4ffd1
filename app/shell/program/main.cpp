/*
 * Starts the program through OntoforgeMain and returns its exit code.
 */
#include "app/shell/OntoforgeApp.h"

int main(int argc, char** argv)
{
    return OntoforgeMain(argc, argv);
}

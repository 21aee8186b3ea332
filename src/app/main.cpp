/*
 * Process entry point; hands everything to StartUp::run and returns its code.
 */
#include "app/StartUp.h"

int main(int argc, char** argv)
{
    return qv::StartUp::run(argc, argv);
}

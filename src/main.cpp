/*
 * Creates the application object, then returns runProgram's exit code.
 */
#include "platform/ui/Application.h"
#include "shell/ProgramRun.h"

int main(int argc, char *argv[])
{
    ui::Application app(argc, argv);
    return runProgram();
}

#include "app/forms/ProgramRun.h"
#include "platform/ui/Application.h"

int main(int argc, char *argv[])
{
    ui::Application app(argc, argv);
    return runProgram();
}

/*
 * Starts the front desk by passing RunFrontDesk to the shared RunProgram, whose result becomes the
 * exit code.
 */
#include "platform/ui/qt/GuardedApplication.h"
#include "posapp/ui/PosProgram.h"
#include "shell/ui/ProgramStart.h"

int main(int argc, char* argv[]) {
    return RunProgram(argc, argv, RunFrontDesk);
}

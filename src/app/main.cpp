/*
 * Passes the arguments and standard streams to RunSalvo, whose result becomes the exit status.
 */
#include <iostream>

#include "app/App.h"

int main(int argc, char** argv) { return salvo::RunSalvo(argc, argv, std::cout, std::cerr); }

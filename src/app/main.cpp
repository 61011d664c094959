// lumvex: the search workspace program.
#include "app/program.h"

int main(int argc, char** argv) { return lumvex::LumvexMain(argc, argv); }

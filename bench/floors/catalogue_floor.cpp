// The catalogue floor as a program: catalogue_floor DATA-DIRECTORY/ prints how many fields and
// request-data lines it found; exit status 2 when a file cannot be read.
#include "CatalogueFloor.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: catalogue_floor DATA-DIRECTORY/\n");
        return 2;
    }
    CatalogueFloor floor;
    if (!floor.run(argv[1])) {
        std::fprintf(stderr, "catalogue_floor: cannot read the data files in %s\n", argv[1]);
        return 2;
    }
    std::printf("%zu fields, %zu lines\n", floor.fieldBounds.size() / 2, floor.lineStarts.size());
    return 0;
}

// weftgen6-render PICTURE EFFECT SEED QUALITY OUT.bmp
#include "RenderIdea.h"

#include <iostream>

int main(int argc, char** argv)
{
    return RunRender(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}

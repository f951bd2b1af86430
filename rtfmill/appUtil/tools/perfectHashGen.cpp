// Build-time generator of a perfect-hash lookup: reads one key per line and
// writes the lookup source that the build then compiles in.
// Usage: perfectHashGen <keys file> <output source> <include text> <hash name> <index name>
#include "appUtil/utilJenkinsHash.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::cerr << "usage: perfectHashGen keys output include hashName indexName\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
    {
        std::cerr << "perfectHashGen: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<std::string> keys;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            keys.push_back(line);
    std::vector<const char*> pointers;
    for (const auto& k : keys)
        pointers.push_back(k.c_str());
    return utilPerfectHashGenerate(pointers.data(), static_cast<int>(pointers.size()), argv[2],
                                   argv[3], argv[4], argv[5])
               ? 1
               : 0;
}

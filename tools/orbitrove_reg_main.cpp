// orbitrove-reg: add, query, delete, import and export registry values, like reg.exe.
#include <cstdio>

int main() {
    std::fputs("orbitrove-reg: not built yet\n", stderr);
    return 1;
}

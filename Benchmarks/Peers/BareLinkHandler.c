/* The bare peer of the editor's link handling: started by the desktop for a quavrel://m= link,
 * it takes the macro's name out of the link (percent-decoded) and writes it, with a line break,
 * to the file named by BARE_LINK_OUTPUT, then exits. Links nothing of ours. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int main(int argc, char** argv)
{
    const char* output = getenv("BARE_LINK_OUTPUT");
    if (argc < 2 || !output)
        return 2;
    const char* value = strstr(argv[1], "m=");
    if (!value || strncmp(argv[1], "quavrel:", 8) != 0)
        return 1;
    value += 2;
    char name[4096];
    size_t length = 0;
    for (const char* p = value; *p && *p != '/' && length + 1 < sizeof name; ++p)
    {
        if (p[0] == '%' && hex(p[1]) >= 0 && hex(p[2]) >= 0)
        {
            name[length++] = (char)(hex(p[1]) * 16 + hex(p[2]));
            p += 2;
        }
        else
            name[length++] = *p;
    }
    name[length] = 0;
    FILE* file = fopen(output, "w");
    if (!file)
        return 1;
    fprintf(file, "%s\n", name);
    return fclose(file) == 0 ? 0 : 1;
}

// The floor of a two-cell workbook: libxlsxwriter alone, in the same
// constant-memory mode as the program, fed a million names from a text file
// (one a line, split at the first space). Nothing of the program runs, so
// what the program adds to a workbook save is its time less this one.
// Usage: xlsx_floor names.txt out.xlsx tmpdir
#include <xlsxwriter.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string names = text.str();
    const auto start = std::chrono::steady_clock::now();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = argv[3];
    lxw_workbook *book = workbook_new_opt(argv[2], &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_row_t row = 0;
    for (size_t at = 0; at < names.size();) {
        size_t end = names.find('\n', at);
        if (end == std::string::npos)
            end = names.size();
        names[end < names.size() ? end : names.size() - 1] = '\0';
        const size_t space = names.find(' ', at);
        if (space < end) {
            names[space] = '\0';
            worksheet_write_string(sheet, row, 0, names.c_str() + at, nullptr);
            worksheet_write_string(sheet, row, 1, names.c_str() + space + 1, nullptr);
        } else {
            worksheet_write_string(sheet, row, 0, names.c_str() + at, nullptr);
        }
        ++row;
        at = end + 1;
    }
    worksheet_set_column(sheet, 0, 1, 20, nullptr);
    const lxw_error error = workbook_close(book);
    const auto stop = std::chrono::steady_clock::now();
    printf("workbook %.1f rows %u%s\n", std::chrono::duration<double, std::milli>(stop - start).count(), unsigned(row),
           error == LXW_NO_ERROR ? "" : " failed");
    return error == LXW_NO_ERROR ? 0 : 1;
}

// The limit the benchmarks compare against: no framework, the same selects,
// proper case, byte order, the xoshiro256** draw, one buffer, one write.
// Usage: limit names.db out.txt count [any: print the draw loop's time]
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
static uint64_t s[4];
static uint64_t rotl(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}
static uint64_t next()
{
    uint64_t r = rotl(s[1] * 5, 7) * 9, t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return r;
}
static std::string proper(const unsigned char *p)
{
    std::string out;
    bool start = true;
    for (; *p; ++p) {
        unsigned char c = *p;
        if (c == ' ')
            continue;
        if (c < 0x80)
            c = start ? (c >= 'a' && c <= 'z' ? c - 32 : c) : (c >= 'A' && c <= 'Z' ? c + 32 : c);
        out.push_back(char(c));
        start = false;
    }
    return out;
}
static void read(sqlite3 *db, const char *sql, std::vector<std::string> &out)
{
    sqlite3_stmt *st;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out.push_back(proper(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
}
int main(int argc, char **argv)
{
    sqlite3 *db;
    sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr);
    std::vector<std::string> first, last;
    read(db, "select Mfirst from system_mfirstname", first);
    read(db, "select Ffirst from system_ffirstname", first);
    read(db, "select Last from system_lastname", last);
    sqlite3_close(db);
    std::sort(first.begin(), first.end());
    first.erase(std::unique(first.begin(), first.end()), first.end());
    std::sort(last.begin(), last.end());
    uint64_t x = 7;
    for (auto &w : s) {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        w = z ^ (z >> 31);
    }
    const long n = atol(argv[3]);
    const auto drawStart = std::chrono::steady_clock::now();
    std::string out;
    out.reserve(size_t(n) * 16);
    const double fn = double(first.size()), ln = double(last.size());
    for (long i = 0; i < n; ++i) {
        const std::string &l = last[size_t(double(next() >> 11) * 0x1.0p-53 * ln)];
        const std::string &f = first[size_t(double(next() >> 11) * 0x1.0p-53 * fn)];
        out += f;
        out += ' ';
        out += l;
        out += '\n';
    }
    const auto drawEnd = std::chrono::steady_clock::now();
    // A new file, as the program's is: truncating the last run's output
    // would cost this floor its writeback.
    remove(argv[2]);
    FILE *file = fopen(argv[2], "wb");
    fwrite(out.data(), 1, out.size(), file);
    fclose(file);
    // With a fourth argument: the draw loop's own time.
    if (argc > 4)
        printf("draw %.3f\n", std::chrono::duration<double, std::milli>(drawEnd - drawStart).count());
}

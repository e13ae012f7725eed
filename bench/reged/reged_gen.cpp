// reged-gen FILE MEGABYTES [--renames]: writes a REGEDIT4-like snapshot of
// about that size: key sections with string, double word and continued
// hexadecimal values; about one section in a hundred mentions "Microsoft".
// With --renames, about 4,000 key names and 8,000 value names also hold
// "Zqrename", and about 4,000 other key names "Zqtarget": a Replace of the
// one by the other renames them all and lands on keys that exist. With
// --scripts, about one line in twenty holds names or data in Cyrillic,
// Polish, Greek or Chinese (UTF-8, as the editor holds its snapshot).
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const bool renames = argc == 4 && std::string(argv[3]) == "--renames";
  const bool scripts = argc == 4 && std::string(argv[3]) == "--scripts";
  if (argc != 3 && !renames && !scripts) {
    std::fprintf(stderr, "usage: reged-gen FILE MEGABYTES [--renames | --scripts]\n");
    return 2;
  }
  static const char* const kVendors[] = {"Поставщик", "Dostawca Łódź", "Προμηθευτής", "供应商"};
  static const char* const kFolders[] = {"Общие файлы", "Wspólne pliki", "Κοινά αρχεία", "共享文件"};
  const auto other = [&](unsigned n) { return scripts && n == 0; };
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  const unsigned long long target = std::strtoull(argv[2], nullptr, 10) * 1024 * 1024;
  unsigned long long written = 0;
  unsigned state = 12345;
  auto rnd = [&state](unsigned n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  std::string buf = "REGEDIT4\r\n\r\n";
  // One section in this many gets a renamed key, twice as many a renamed
  // value, as many a key the renames land on.
  const unsigned long every = std::max<unsigned long>(1, target / 310 / 4000);
  char line[512];
  for (unsigned long section = 0; written + buf.size() < target; ++section) {
    const bool ms = rnd(100) == 0;
    const char* root = (section % 3 == 0) ? "HKEY_LOCAL_MACHINE\\SOFTWARE" : "HKEY_CURRENT_USER\\Software";
    const char* tag = "";
    if (renames && section % every == 0) tag = "Zqrename";
    if (renames && section % every == every / 2) tag = "Zqtarget";
    std::snprintf(line, sizeof line, "[%s\\%s%03u\\Product%04u\\Component%05lu%s]\r\n", root,
                  ms && rnd(2) ? "Microsoft" : other(rnd(20)) ? kVendors[rnd(4)] : "Vendor", rnd(1000), rnd(10000),
                  section % 100000, tag);
    buf += line;
    const unsigned values = rnd(8);
    const bool renamedValues = renames && section % every == every / 4;
    for (unsigned v = 0; v < values; ++v) {
      const char* name = renamedValues && v < 3 ? "Zqrename" : "";
      switch (rnd(4)) {
        case 0:
          std::snprintf(line, sizeof line, "\"Value%u%s\"=dword:%08x\r\n", v, name, rnd(1u << 30));
          break;
        case 1:
          std::snprintf(line, sizeof line,
                        "\"Data%u%s\"=hex:%02x,00,4f,00,4c,00,44,00,2e,00,64,00,6c,00,6c,00,00,00,61,00,62,00,63,\\\r\n"
                        "  00,64,00,65,00,66,00,67,00,68,00,00,00\r\n",
                        v, name, rnd(256));
          break;
        default:
          std::snprintf(line, sizeof line, "\"Path%u%s\"=\"C:\\\\Program Files\\\\%s\\\\bin\\\\file%05u.dll\"\r\n", v,
                        name, ms && v == 0 ? "Microsoft Shared" : other(rnd(20)) ? kFolders[rnd(4)] : "Common Files",
                        rnd(100000));
      }
      buf += line;
    }
    buf += "\r\n";
    if (buf.size() > (1 << 20)) {
      std::fwrite(buf.data(), 1, buf.size(), f);
      written += buf.size();
      buf.clear();
    }
  }
  std::fwrite(buf.data(), 1, buf.size(), f);
  return std::fclose(f) == 0 ? 0 : 1;
}

// Export: every key section whose key line, and every value line that holds
// the search string, into one REG file shown in the text editor.
#include "reged/Editor.h"
#include "reged/MatchScan.h"
#include "reged/RegFileForm.h"
#include "reged/Scans.h"
#include "reged/Snapshot.h"
#include "reged/Text.h"

namespace vsk::reged {

namespace {

struct ExportSink {
  RegWriter& out;
  void KeyMatch(std::string_view raw) { out.Line(raw); }
  void SectionLine(std::string_view raw) { out.Line(raw); }
  // A section cut off by the end of the data ends with an empty line.
  void SectionCut() { out.Line(""); }
  void ValueMatch(std::string_view raw, std::string_view, std::string_view header) {
    if (!header.empty()) {
      out.Line("");
      out.Line(header);
    }
    out.Line(raw);
  }
  void ValueContinuation(std::string_view raw) { out.Line(raw); }
  void ValueEnd() {}
};

}  // namespace

Counts ScanExport(InputFile& snapshot, std::string_view needle, RegWriter& out, std::size_t blockSize) {
  ExportSink sink{out};
  return ScanMatches(snapshot, needle, blockSize, sink);
}

void Editor::Export(std::string_view exportField) {
  const std::optional<std::string> search = PrepareSearchString(exportField);
  if (!search) return;
  if (!EnsureSnapshot()) return;
  const std::string name = ResultFileName(*search, ".Export.REG");
  std::unique_ptr<InputFile> snapshot = host_.OpenRead(kSnapshotOpenName);
  if (!snapshot) {
    ShowSnapshot("kann nicht gelesen werden: Sie ist von einem anderen Programm gesperrt oder ohne Leserecht");
    return;
  }
  // Made in UTF-8, then given the form its text needs.
  const std::string held = name + ".tmp";
  RegWriter out(host_.Create(held));
  out.Header();
  const Counts counts = ScanExport(*snapshot, *search, out);
  snapshot.reset();
  bool written = out.Close();
  if (!counts.Found()) {
    ShowNoMatch(*search, counts);
    host_.Delete(held);
    host_.Delete(name);
    return;
  }
  written = written && PublishRegFile(host_, held, name);
  host_.Delete(held);
  // A text editor shown a file that is not there offers to make it.
  if (!written) {
    host_.Delete(name);
    ShowWriteFailed(name, false);
    return;
  }
  ShowCounts("Export", *search, counts, "Das Ergebnis wird angezeigt.");
  host_.Run("notepad.exe " + name, WindowState::Normal, false);
}

}  // namespace vsk::reged

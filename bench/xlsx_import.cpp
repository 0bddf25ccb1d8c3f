// Reading a long participant list from a workbook: 50,000 rows of 15 columns,
// written as spreadsheet programs write them (shared texts, numbers, dates, a
// formula column with cached values). The read (open, sheet names, sheet)
// runs in a child process of its own, so its peak memory is the read's alone.
#include "bench_common.h"
#include "modules/records/RecordTable.h"
#include "modules/records/XlsxReader.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

// Handed to posix_spawn so that the child starts with the same environment as this process.
extern char **environ;

namespace
{

// Data rows only: the heading row comes on top, which is why the sheet's dimension ends at kRows +
// 1.
const int kRows = 50000;
// The position here is the column index used by the cell calls in writeWorkbook, so both must keep
// the same order. The 15 is also written out in the heading loop, the row spans and the A1:O
// dimension.
const char *kHeadings[] = {"custid", "lastname", "firstname",   "email",     "phone",
                           "city",   "country",  "custtype",    "structure", "comment",
                           "score",  "dateadd",  "isvalidated", "total",     "titre_communication"};

// Turns a zero-based column index into its letters. There is no zero digit in this numbering,
// hence the shift to one-based and the - 1 at each step: 0 gives A, 25 gives Z, and 26 becomes 27,
// which yields A, then (27 - 1) / 26 = 1 yields another A, so AA.
std::string column(int c)
{
    std::string s;
    for (++c; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), char('A' + (c - 1) % 26));
    return s;
}

// Numbers each distinct text by its place in list, which is the number a cell stores to refer to
// it. A repeated text gets its first number back: the 15 headings take 0 to 14, the first new text
// after them takes 15. Entries must not be reordered or removed once a cell has used their number.
struct Strings {
    std::vector<std::string> list;
    std::unordered_map<std::string, int> index;
    int operator()(const std::string &s)
    {
        const auto it = index.find(s);
        if (it != index.end())
            return it->second;
        // Recorded before the push, while the size is still the position the new text is about to
        // take.
        index.emplace(s, static_cast<int>(list.size()));
        list.push_back(s);
        return static_cast<int>(list.size()) - 1;
    }
};

// Covers what element content needs. Quotes pass through unchanged, so the result is not fit for
// an attribute value.
std::string escaped(const std::string &s)
{
    std::string out;
    for (const char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

bool add(zip_t *zip, const char *name, const std::string &text)
{
    // The archive copies nothing: the texts live until zip_close.
    zip_source_t *src = zip_source_buffer(zip, text.data(), text.size(), 0);
    // zip_file_add returns the new entry's index, and the first entry has index 0, so success is
    // tested with >= 0.
    return src && zip_file_add(zip, name, src, ZIP_FL_OVERWRITE) >= 0;
}

// Builds every part in memory, then stores them in one archive. The sheet has to come before the
// shared texts, because writing its cells is what fills the list of texts. The buffers are locals
// of this function, so zip_close must also be called here.
bool writeWorkbook(const QString &path, std::size_t *sheetBytes)
{
    const std::string ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const std::string rns =
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    const std::string pkg = R"(xmlns="http://schemas.openxmlformats.org/package/2006/relationships")";
    const std::string office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

    Strings strings;
    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet " + ns +
                        " " + rns + "><dimension ref=\"A1:O" + std::to_string(kRows + 1) +
                        "\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetData>";
    // A shared text cell: t="s" says that the value is a number in the shared list rather than the
    // text itself.
    const auto text = [&](int c, int r, const std::string &s) {
        sheet += "<c r=\"" + column(c) + std::to_string(r) + "\" t=\"s\"><v>" + std::to_string(strings(s)) +
                 "</v></c>";
    };
    // The value goes in as given, without escaping, so callers pass digits only. The style
    // attribute is left out altogether when no style is named.
    const auto number = [&](int c, int r, const std::string &v, const char *style = nullptr) {
        sheet += "<c r=\"" + column(c) + std::to_string(r) + "\"" +
                 (style ? std::string(" s=\"") + style + "\"" : std::string()) + "><v>" + v + "</v></c>";
    };
    sheet += "<row r=\"1\" spans=\"1:15\">";
    for (int c = 0; c < 15; ++c)
        text(c, 1, kHeadings[c]);
    sheet += "</row>";
    for (int i = 0; i < kRows; ++i) {
        // Sheet rows count from 1 and row 1 holds the headings, so record 0 lands on row 2.
        const int r = i + 2;
        sheet += "<row r=\"" + std::to_string(r) + "\" spans=\"1:15\">";
        number(0, r, std::to_string(i + 1));
        text(1, r, "NOM-" + std::to_string(i * 7919 % 100003));
        text(2, r, "Prénom " + std::to_string(i % 977));
        text(3, r, "personne" + std::to_string(i) + "@example.org");
        text(4, r, "+22890" + std::to_string(100000 + i));
        text(5, r, "Lomé");
        text(6, r, "Togo");
        text(7, r, i % 3 ? "VISITEUR" : "EXPOSANT");
        text(8, r, "Société \"Exemple\" & filiale " + std::to_string(i % 50));
        // Four rows out of five have no cell at all here, not an empty one, so a reader must place
        // the following cells by their reference and not by counting. The text itself spans two
        // lines.
        if (i % 5 == 0)
            text(9, r, "ligne 1\nligne 2");
        // std::to_string gives six decimals and the cut keeps six characters: 1 / 8.0 is written
        // 0.1250, and 999 / 8.0 = 124.875000 is cut to 124.87.
        number(10, r, std::to_string((i % 1000) / 8.0).substr(0, 6));
        number(11, r, std::to_string(45000 + i % 400), "1");
        number(12, r, std::to_string(i % 2));
        // The cell carries both its formula and a ready result, so a reader can take the value
        // without evaluating anything. For i = 1, K3 holds 0.1250 and N3 caches 0.2500.
        sheet += "<c r=\"N" + std::to_string(r) + "\"><f>K" + std::to_string(r) + "*2</f><v>" +
                 std::to_string((i % 1000) / 4.0).substr(0, 6) + "</v></c>";
        text(14, r, i % 7 ? "Participant" : "Intervenant");
        sheet += "</row>";
    }
    sheet +=
        "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/></worksheet>";
    *sheetBytes = sheet.size();

    std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst " + ns +
                      " count=\"" + std::to_string(kRows * 11) + "\" uniqueCount=\"" +
                      std::to_string(strings.list.size()) + "\">";
    // Written in list order, since an entry's number is nothing but its position. Texts with a
    // line break ask for their white space to be preserved.
    for (const auto &s : strings.list)
        sst += "<si><t" + std::string(s.find('\n') != std::string::npos ? " xml:space=\"preserve\"" : "") +
               ">" + escaped(s) + "</t></si>";
    sst += "</sst>";

    const std::string types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                              "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                              "<Default Extension=\"rels\" "
                              "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                              "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    const std::string rootRels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships " + pkg +
                                 "><Relationship Id=\"rId1\" Type=\"" + office +
                                 "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns + " " + rns +
                                 "><sheets><sheet name=\"Participants\" sheetId=\"1\" r:id=\"rId1\"/>"
                                 "<sheet name=\"Notes\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
    // The ids tie the sheets named in the workbook part to their files: rId1 is Participants in
    // sheet1.xml, rId2 is Notes in sheet2.xml. Changing an id means changing it in both parts.
    const std::string workbookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships " + pkg +
        "><Relationship Id=\"rId1\" Type=\"" + office +
        "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + office +
        "/worksheet\" Target=\"worksheets/sheet2.xml\"/><Relationship Id=\"rId3\" Type=\"" + office +
        "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    const std::string notes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + ns + "><sheetData/></worksheet>";

    int err = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!zip)
        return false;
    // The chain stops at the first part that cannot be added.
    const bool ok = add(zip, "[Content_Types].xml", types) && add(zip, "_rels/.rels", rootRels) &&
                    add(zip, "xl/workbook.xml", workbook) &&
                    add(zip, "xl/_rels/workbook.xml.rels", workbookRels) &&
                    add(zip, "xl/worksheets/sheet1.xml", sheet) &&
                    add(zip, "xl/worksheets/sheet2.xml", notes) && add(zip, "xl/sharedStrings.xml", sst);
    if (!ok) {
        // Drops the archive without writing anything to disk.
        zip_discard(zip);
        return false;
    }
    // libzip compresses and writes the file during the close, so a full disk or an unwritable
    // folder shows up here and not in the additions above.
    return zip_close(zip) == 0;
}

// The child: the read alone, then its own figures.
int readOnly(const char *path)
{
    // Taken before any reading, to tell what the process already used from what the read adds.
    const long startKiB = bench::peakKiB();
    const double cpu0 = bench::cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    XlsxReader reader;
    QString error;
    RecordTable table;
    // The test for sheet names must stay between the two calls, since front() on an empty list is
    // undefined. The clock is stopped right after this, before the result is printed.
    const bool ok = reader.open(QString::fromLocal8Bit(path), &error) && !reader.sheetNames().empty() &&
                    reader.readSheet(reader.sheetNames().front(), &table, &error);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ok) {
        std::printf("read failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("rows %zu, columns %zu (first: %s = %s, last: %s)\n", table.rowCount(), table.columnCount(),
                table.columns().front().c_str(), table.text(0, table.columns().front()).c_str(),
                table.columns().back().c_str());
    // This peak has to be taken before the second pass below, as a peak never goes down and would
    // then cover both readers.
    std::printf("read: %.3f s, peak %.1f MiB\n", seconds, bench::peakKiB() / 1024.0);
    std::printf("cpu %.3f s; process at start %.1f MiB\n", bench::cpuSeconds() - cpu0, startKiB / 1024.0);

    // Where the time goes: opening (archive, workbook, relationships), the
    // sheet pass alone (inflating, scanning, checking; nothing kept), the rest
    // is keeping the values and building the records.
    timer.restart();
    // A new reader, so that opening is measured from the start and not on an object that has
    // already loaded the workbook.
    XlsxReader again;
    again.open(QString::fromLocal8Bit(path), &error);
    const double openSeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    // No table is passed, which leaves out the cost of keeping records. Comparing this with the
    // full read above shows that cost.
    again.readSheet(again.sheetNames().front(), nullptr, &error);
    std::printf("of which: open %.3f s, shared texts and sheet pass %.3f s\n", openSeconds,
                timer.nsecsElapsed() / 1e9);
    return 0;
}

// Runs this program again with the given arguments and waits for it.
int runChild(const char *self, const char *mode, const QByteArray &path)
{
    // The argument list must end with a null pointer. The casts only satisfy the signature, as
    // posix_spawn does not modify the texts.
    char *args[] = {const_cast<char *>(self), const_cast<char *>(mode), const_cast<char *>(path.constData()),
                    nullptr};
    pid_t pid = 0;
    // The program is taken as a path: PATH is not searched. Failure comes back as a nonzero return
    // value, in which case there is no child to wait for.
    if (posix_spawn(&pid, self, nullptr, nullptr, args, environ) != 0)
        return 1;
    int status = 0;
    waitpid(pid, &status, 0);
    std::fflush(stdout);
    // The exit code means something only after a normal exit; a child ended by a signal counts as
    // a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The child that writes: its exit code tells the parent whether there is a workbook to read.
int writeOnly(const char *path)
{
    std::size_t sheetBytes = 0;
    if (!writeWorkbook(QString::fromLocal8Bit(path), &sheetBytes)) {
        std::printf("could not write the workbook\n");
        return 1;
    }
    std::printf("workbook %d x 15: %.1f MB file, sheet part %.1f MB\n", kRows,
                QFileInfo(QString::fromLocal8Bit(path)).size() / 1e6, sheetBytes / 1e6);
    return 0;
}

} // namespace

// With a mode and a path it does that one job as a child; with other arguments it acts as the
// parent, which writes the workbook once and has it read three times. The temporary folder goes
// away with dir when the parent returns.
int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0)
        return readOnly(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return writeOnly(argv[2]);

    // Writing and reading each in a process of its own: a process's peak
    // memory carries over into what it starts.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("participants.xlsx")));
    if (runChild(argv[0], "--write", path) != 0)
        return 1;
    // A new process for each run gives each one its own peak figure.
    for (int run = 0; run < 3; ++run)
        if (runChild(argv[0], "--read", path) != 0)
            return 1;
    return 0;
}

// The simple PDF list of 2,000 participants (no logo: no service here).
#include "bench_common.h"
#include "common/ListScreenFixture.h"
#include "common/RecordingPrompter.h"
#include "modules/HomeItem/HomeItem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

// Fills a window by hand with event, user and participant rows, then times a single export call.
// The outcome's path decides the result: when it is empty, the message is printed instead of "ok"
// and the exit status is 1.
int main(int argc, char **argv)
{
    // Set before the QApplication is built, because Qt picks its platform plugin there; no display
    // is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScopedRecordingPrompter prompter;

    TestListWindow w;
    w.EVENTDATA = {{"event", "EVT"},    {"eventname", "Forum"}, {"eventlogo", ""}, {"city", "Lomé"},
                   {"country", "Togo"}, {"address", "Rue 1"},   {"phone", "+228"}, {"email", "a@b.test"}};
    w.USERDATA = {{"firstname", "Awa"}, {"lastname", "K"}};
    // custid runs from 1 to 2000. One row in ten (i = 0, 10, 20...) gets the long accented first
    // name, so 200 rows carry a much wider text.
    for (int i = 0; i < 2000; ++i)
        w.list.TABLEDATA.push_back({{"custid", i + 1},
                                    {"lastname", "NOM-" + std::to_string(i)},
                                    {"firstname", i % 10 ? "Élise" : "Marie-Thérèse Éléonore de la Fontaine"},
                                    {"email", "personne" + std::to_string(i) + "@example.org"},
                                    {"country", "Togo"},
                                    {"city", "Lomé"},
                                    {"custtype", "VISITEUR"}});
    // Derived from TABLEDATA, so it has to come after the loop.
    w.list.TABLEDATAFRAME = listing::shownTable(w.list.TABLEDATA);

    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    const listing::ExportOutcome out = HomeItem::ListeSimple(w, w.list.TABLEDATAFRAME, dir.path());
    const QString &path = out.path;
    std::printf("ListeSimple 2000 rows: %s %lld ms, %lld bytes, peak %ld KiB\n",
                path.isEmpty() ? qPrintable(out.message) : "ok", static_cast<long long>(timer.elapsed()),
                static_cast<long long>(QFileInfo(path).size()), bench::peakKiB());
    return path.isEmpty() ? 1 : 0;
}

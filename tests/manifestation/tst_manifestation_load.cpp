#include "common/StdoutCapture.h"
#include "manifestation/manifestation_fixture.h"
#include "modules/manifestation/Mo_manifestation_api.h"
#include "modules/manifestation/OptionSets.h"
#include "ui/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace manifestation_fixture;

namespace
{

// The list key is sent as "01" and expected back as "1" in kBaseDb, so the plain first load
// already covers the conversion of keys. The code for sexe comes once as text and twice as a
// number.
const char kBaseline[] = R"({"action":true,"message":"3 lues","body":[
    {"ID":1,"nom":"Dupont","sexe":1},{"ID":2,"nom":"Martin","sexe":"2"},{"ID":3,"nom":"Zongo","sexe":2}],
    "db_options":{"liste_revues":{"01":"R"}},"default_options":{"sexes":{"1":"M","2":"F"}}})";
// These are compared as text with the output of dump(), which puts no blanks after colons or
// commas. Expected sets here and in the data rows must keep that compact form.
const QString kBaseDb = R"({"liste_revues":{"1":"R"}})";
const QString kBaseDef = R"({"sexes":{"1":"M","2":"F"}})";

QString dump(const Json &j)
{
    return QString::fromStdString(j.dump());
}

} // namespace

// The load of all submissions (scripted replies and the demo event), the
// debug trace, and the table: fill, labels, search, clicks and columns.
class tst_manifestation_load : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: a fresh window, the baseline load first when asked, then
    // one load answered by `reply` ("close": the connection is dropped).
    void load_data()
    {
        // The columns from "total" on describe the window after the reply. With "box" false, no
        // box at all may appear. "trace" is a part of the printed text, but an empty one means
        // that nothing may be printed.
        QTest::addColumn<bool>("afterBaseline");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("box");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("def");
        QTest::addColumn<QString>("trace");

        QTest::newRow("first load of three")
            << false << kBaseline << false << "Total : 3" << 3 << kBaseDb << kBaseDef << "";
        // Rows built here expect the window to stay exactly as the baseline left it, so just the
        // reply, the box and the trace vary. Most of these replies carry one record with ID 9: had
        // it been taken over, the total would read 1 instead of 3.
        auto kept = [](const char *name, const QString &reply, bool box, const QString &trace) {
            QTest::newRow(name) << true << reply << box << "Total : 3" << 3 << kBaseDb << kBaseDef << trace;
        };
        // An empty or null body and a refusal are ordinary answers: the reply's message goes to
        // the trace and no box appears.
        kept("empty body after three", R"({"action":true,"message":"Aucune soumission","body":[]})", false,
             "DEBUG : Aucune soumission");
        kept("null body", R"({"action":true,"message":"Rien","body":null})", false, "DEBUG : Rien");
        kept("action false", R"({"action":false,"message":"Refusé","body":[{"ID":9}]})", false,
             "DEBUG : Refusé");
        // The expected text fits whatever debug line is printed, so this row does not pin down the
        // wording for a dropped connection.
        kept("service unreachable", "close", false, "DEBUG : ");
        // The body is usable here, yet the wrong shape of the options rejects the whole reply. The
        // options therefore have to be checked before the rows are replaced.
        kept("default_options a non-empty list",
             R"({"action":true,"message":"m","body":[{"ID":9}],"default_options":["x"]})", true,
             "DEBUG : Error : ");
        kept("db_options a text", R"({"action":true,"message":"m","body":[{"ID":9}],"db_options":"abc"})",
             true, "DEBUG : Error : ");
        // Unlike the refusal above, this one has no message to trace, and that makes it a
        // malformed reply with a box.
        kept("action false without message", R"({"action":false})", true, "DEBUG : Error : ");
        kept("no action", R"({"message":"m","body":[{"ID":9}]})", true, "DEBUG : Error : ");
        kept("no body", R"({"action":true,"message":"m"})", true, "DEBUG : Error : ");
        kept("answer is a JSON array", R"([{"ID":9}])", true, "DEBUG : Error : ");
        // One bad element rejects the whole body. The valid record in front of it must not reach
        // the table.
        kept("body holds a non-record", R"({"action":true,"message":"m","body":[{"ID":9},5]})", true,
             "DEBUG : Error : ");
        kept("body is a text", R"({"action":true,"message":"m","body":"abc"})", true, "DEBUG : Error : ");

        // A set that is absent from a successful reply empties the stored one: the baseline's
        // liste_revues is gone and db_options dumps as {}. The key "02" is stored as "2".
        QTest::newRow("no db_options")
            << true
            << R"({"action":true,"message":"m","body":[{"ID":9}],"default_options":{"sexes":{"02":"F"}}})"
            << false << "Total : 1" << 1 << "{}"
            << R"({"sexes":{"2":"F"}})"
            << "";
        // Values that are not maps but count as empty are accepted as an empty set, while the
        // non-empty list and the text "abc" above are errors.
        QTest::newRow("null, false, 0 and empty sets")
            << true
            << R"({"action":true,"message":"m","body":[{"ID":9},{"ID":10}],"db_options":null,"default_options":0})"
            << false << "Total : 2" << 2 << "{}"
            << "{}"
            << "";
        QTest::newRow("empty text and false sets")
            << true
            << R"({"action":true,"message":"m","body":[{"ID":9}],"db_options":"","default_options":false})"
            << false << "Total : 1" << 1 << "{}"
            << "{}"
            << "";
        // Only maps have keys to convert. The list under "pays" passes through untouched, and its
        // element "01" does not become "1".
        QTest::newRow("a general list sent as texts stays as it came")
            << true
            << R"({"action":true,"message":"m","body":[{"ID":9,"sexe":2}],"default_options":{"pays":["Mali","01"],"sexes":{"2":"F"}}})"
            << false << "Total : 1" << 1 << "{}"
            << R"({"pays":["Mali","01"],"sexes":{"2":"F"}})"
            << "";
    }
    void load()
    {
        QFETCH(bool, afterBaseline);
        QFETCH(QString, reply);
        QFETCH(bool, box);
        QFETCH(QString, total);
        QFETCH(int, rowCount);
        QFETCH(QString, db);
        QFETCH(QString, def);
        QFETCH(QString, trace);

        Fixture f;
        QVERIFY(f.start());
        auto w = f.window();
        // Debug lines are printed only outside production, so the trace column depends on this
        // switch.
        w->settings.isAppInProduction = false;
        if (afterBaseline) {
            f.answer(Json::parse(kBaseline));
            w->btnLoad->click();
            QCOMPARE(w->lblTotal->text(), QStringLiteral("Total : 3"));
        }
        // Taken after the baseline, so that rows expected to survive can be compared cell by cell
        // and not just counted.
        const QList<QStringList> before = rows(w->table);
        // The word "close" is not JSON and would make the parser throw, so it is sorted out before
        // parsing.
        if (reply == QLatin1String("close"))
            f.standin.script(Json{{"path", kRead.toStdString()}, {"close", true}});
        else
            f.answer(Json::parse(reply.toStdString()));
        // The recorder is cleared and the capture opened only now, so that boxes and output belong
        // to the reply under test and not to the baseline load.
        f.prompter.clear();
        StdoutCapture out;
        w->btnLoad->click();
        const QString printed = out.text();

        QCOMPARE(w->lblTotal->text(), total);
        QCOMPARE(w->table->rowCount(), rowCount);
        // The raw records, the table and DATAFRAME have to agree on the count, whether the reply
        // replaced the rows or left them alone.
        QCOMPARE(static_cast<int>(w->currentSubmissions.size()), rowCount);
        QCOMPARE(static_cast<int>(w->DATAFRAME.rowCount()), rowCount);
        QCOMPARE(dump(w->db_options), db);
        QCOMPARE(dump(w->default_options), def);
        // This picks out the rows built by kept(). The other rows that start from the baseline
        // expect a total of 1 or 2.
        if (afterBaseline && total == QLatin1String("Total : 3"))
            QCOMPARE(rows(w->table), before);
        if (box) {
            QCOMPARE(f.prompter.kinds(), QStringList{"critical"});
            QCOMPARE(f.prompter.last().title, QStringLiteral("ZYV"));
            QCOMPARE(f.prompter.last().text, QStringLiteral("Erreur de lecture des données"));
        } else {
            QVERIFY(f.prompter.calls.isEmpty());
        }
        QVERIFY2(printed.contains(trace), qPrintable(printed));
        // Every string contains the empty string, so the check above proves nothing for an empty
        // trace. This one demands real silence.
        if (trace.isEmpty())
            QVERIFY2(printed.isEmpty(), qPrintable(printed));
    }

    void traceLineAndProductionSilence()
    {
        Fixture f;
        QVERIFY(f.start());
        auto w = f.window();
        // The client is replaced by one built with 1 as its last argument, and the reply is held
        // back for 2500 ms. The request gives up first, which the expected "Server timeout"
        // confirms.
        w->api = std::make_unique<ManifestationApi>(w->apiUrl, w->appname, 1);
        const Json silence{{"path", kRead.toStdString()}, {"delay_ms", 2500}};

        w->settings.isAppInProduction = false;
        f.standin.script(silence);
        StdoutCapture out;
        w->f_loadSubmissions();
        const QString line = out.text();
        // The pattern is anchored at both ends, so a second traced message before or after this
        // one fails the test. The time reads as hours, minutes, seconds and three decimals, as in
        // [09:05:07.042].
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] DEBUG : Server timeout\\n$"))
                     .match(line)
                     .hasMatch(),
                 qPrintable(line));

        // The same timeout is repeated in production, where neither the load nor a direct call of
        // log_debug() may print. A null QString compares equal to an empty one, so QString()
        // stands for no output.
        w->settings.isAppInProduction = true;
        f.standin.script(silence);
        StdoutCapture quiet;
        w->f_loadSubmissions();
        w->log_debug(QStringLiteral("rien"));
        QCOMPARE(quiet.text(), QString());
        QVERIFY(f.prompter.calls.isEmpty());
        // Neither timeout puts a number in the label.
        QCOMPARE(w->lblTotal->text(), QStringLiteral("Total : ---"));
    }

    // The demo event, as a supervisor loads it from the stand-in.
    void demoEventLoads()
    {
        Fixture f;
        QVERIFY(f.start());
        auto w = f.window(eventRecord("EVT2025", 1));
        w->btnLoad->click();
        QVERIFY(f.prompter.calls.isEmpty());
        QCOMPARE(w->lblTotal->text(), QStringLiteral("Total : 150"));
        QCOMPARE(w->table->rowCount(), 150);
        const QStringList heads = headings(w->table);
        // Credentials are kept out of the table's columns but stay in DATAFRAME, as the check
        // after this loop shows. Code that reads DATAFRAME must expect them there.
        for (const char *hidden : {"PASSWORD", "TOKEN"})
            QVERIFY2(!heads.contains(QLatin1String(hidden)), hidden);
        QVERIFY(w->DATAFRAME.hasColumn("password") && w->DATAFRAME.hasColumn("token"));
        QCOMPARE(w->DATAFRAME.rowCount(), std::size_t(150));
        // The event's keys "03" and "3" became one key 3, with the label sent under 3.
        QCOMPARE(QString::fromStdString(w->db_options["liste_sousthemes"]["3"].get<std::string>()),
                 QStringLiteral("Énergies renouvelables"));

        // Cells are looked up by heading because the column order follows the keys of the records.
        // The heading must exist: indexOf() gives -1 otherwise, item() then returns null, and
        // there is no text to read.
        auto cell = [&](int row, const char *heading) {
            return w->table->item(row, heads.indexOf(QLatin1String(heading)))->text();
        };
        QCOMPARE(cell(0, "SEXE"), QStringLiteral("Féminin"));
        QCOMPARE(cell(1, "SEXE"), QStringLiteral("Masculin")); // sent as the text "1"
        // A value that looks like a spreadsheet formula is shown as the text it was sent as.
        QCOMPARE(cell(1, "TITRE_S"), QStringLiteral("=HYPERLINK(\"http://exemple.test\";\"cliquez\")"));
        QCOMPARE(cell(2, "REVUE"), QString());                                         // a code no list knows
        QCOMPARE(cell(0, "REVUE"), QStringLiteral("Revue Africaine des Sciences"));    // empty event list
        QCOMPARE(cell(4, "EVENTSOUSTHEME"), QStringLiteral("Énergies renouvelables")); // "03"
        QCOMPARE(cell(0, "TYPE_S"), QStringLiteral("Communication orale"));
        QVERIFY(cell(0, "RESUME_S").contains(QLatin1Char('\n')));
        // The record with `id` and no `ID`: its `id` is a later column.
        QVERIFY(heads.contains(QStringLiteral("ID")) && heads.indexOf(QStringLiteral("ID")) == 0);
        // Keys that differ in case are separate columns even though their headings look alike.
        // indexOf() finds the first, and this row has an item there with empty text.
        QCOMPARE(w->table->item(3, 0)->text(), QString());

        // The click goes to the viewport, since visualItemRect() gives its coordinates in the
        // viewport's system. It lands in column 2 of row 5, and the status still names submission
        // 6, so the number comes from the row and not from the clicked cell.
        QTest::mouseClick(w->table->viewport(), Qt::LeftButton, {},
                          w->table->visualItemRect(w->table->item(5, 2)).center());
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Soumission : 6"));
        saveScreenshot(w.get(), QStringLiteral("manifestation_demo"));
    }

    // One fill of the table; cells "|"-joined per row, rows ";"-joined.
    void fill_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("def");
        QTest::addColumn<QString>("headings");
        QTest::addColumn<QString>("cells");
        // General labels shared by most rows: sexe is looked up in "sexes", and revue in "revues"
        // after the event's "liste_revues".
        const QString gen = R"({"sexes":{"1":"M","2":"F"},"revues":{"1":"Gen"}})";
        // The first record brings id, nom and sexe, and the second adds revue, which becomes the
        // fourth column. The first row has no value for it, so its cells end in an empty one:
        // "1|A|M|".
        QTest::newRow("keys in first-seen order, a gap finds no label")
            << R"([{"id":1,"nom":"A","sexe":1},{"id":2,"nom":"B","sexe":2,"revue":1}])"
            << "{}" << gen << "ID|NOM|SEXE|REVUE"
            << "1|A|M|;2|B|F|Gen";
        QTest::newRow("the event's label wins") << R"([{"revue":1}])"
                                                << R"({"liste_revues":{"1":"Event"}})" << gen << "REVUE"
                                                << "Event";
        QTest::newRow("an empty event label falls to the general one")
            << R"([{"revue":1}])"
            << R"({"liste_revues":{"1":""}})" << gen << "REVUE"
            << "Gen";
        // An unknown code gives an empty cell, not the raw number. Two empty cells joined leave
        // the single "|".
        QTest::newRow("a code no list knows") << R"([{"revue":7,"sexe":3}])"
                                              << "{}" << gen << "REVUE|SEXE"
                                              << "|";
        QTest::newRow("a capital in the key") << R"([{"Sexe":2}])"
                                              << "{}" << gen << "SEXE"
                                              << "F";
        // Leading zeros do not matter: "001" finds the key 1 and shows "Gen", just as the number 1
        // would.
        QTest::newRow("a code sent as text finds its key") << R"([{"sexe":"2","revue":"001"}])"
                                                           << "{}" << gen << "SEXE|REVUE"
                                                           << "F|Gen";
        QTest::newRow("sexe: only the general list") << R"([{"sexe":1}])"
                                                     << R"({"liste_sexes":{"1":"Homme"}})" << gen << "SEXE"
                                                     << "M";
        // The event's list is an array, so revue falls through to the general "Gen". "sexes" is a
        // text with no other list behind it, so that cell stays empty. Neither is treated as a
        // failure.
        QTest::newRow("a list that is not a map counts as absent") << R"([{"sexe":1,"revue":1}])"
                                                                   << R"({"liste_revues":["x"]})"
                                                                   << R"({"sexes":"M","revues":{"1":"Gen"}})"
                                                                   << "SEXE|REVUE"
                                                                   << "|Gen";
        // The names are matched whatever their case. "tokens" stays visible, so containing the
        // word "token" is not enough to hide a field.
        QTest::newRow("credentials never become columns")
            << R"([{"ID":1,"password":"p","Token":"t","usertoken":"u","APPTOKEN":"a","PassWord":"q","tokens":"k"}])"
            << "{}"
            << "{}"
            << "ID|TOKENS"
            << "1|k";
        // Null gives an empty cell, objects and arrays are shown as compact JSON, and a whole
        // number sent as 12.0 loses its decimals while 12.5 keeps them.
        QTest::newRow("values that are not texts")
            << R"([{"a":12.5,"b":true,"c":null,"d":{"x":1},"e":[1,"2"],"f":12.0}])"
            << "{}"
            << "{}"
            << "A|B|C|D|E|F"
            << R"(12.5|true||{"x":1}|[1,"2"]|12)";
        QTest::newRow("hostile values as plain text")
            << "[{\"t\":\"=HYPERLINK(\\\"x\\\")\",\"u\":\"a;b\",\"v\":\"<b>gras</b>\",\"w\":\"..\"}]"
            << "{}"
            << "{}"
            << "T|U|V|W"
            << "=HYPERLINK(\"x\")|a;b|<b>gras</b>|..";
    }
    void fill()
    {
        QFETCH(QString, records);
        QFETCH(QString, db);
        QFETCH(QString, def);
        QFETCH(QString, headings);
        QFETCH(QString, cells);
        Fixture f;
        auto w = f.window();
        w->db_options = Json::parse(db.toStdString());
        w->default_options = Json::parse(def.toStdString());
        // The load is bypassed here, so the test converts the option keys itself before the fill
        // looks labels up.
        manifestation::convertOptionKeys(w->default_options);
        manifestation::convertOptionKeys(w->db_options);
        w->populateTable(Json::parse(records.toStdString()));
        QVERIFY(f.prompter.calls.isEmpty());
        // The namespace is needed because the fetched column "headings" is a local variable that
        // hides the helper function.
        QCOMPARE(manifestation_fixture::headings(w->table).join(QLatin1Char('|')), headings);
        QStringList shown;
        for (const QStringList &row : rows(w->table))
            shown << row.join(QLatin1Char('|'));
        QCOMPARE(shown.join(QLatin1Char(';')), cells);
        // getColumns() gives the visible columns in table order and in lower case, so fields
        // hidden from the table are missing here too.
        QCOMPARE(w->getColumns().join(QLatin1Char('|')), headings.toLower());
        // overrideCursor() returns null when no override is active. A cursor set for the fill and
        // not restored would stay on the whole application.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(w->table->alternatingRowColors());
        // The text is compared whole, so a change of spacing or line breaks in the style sheet
        // fails as well as a change of colour.
        QCOMPARE(w->table->styleSheet(),
                 QStringLiteral("QTableWidget {\n    background-color: rgb(250,250,250);\n"
                                "    alternate-background-color: rgb(240,240,240);\n"
                                "    gridline-color: rgb(170,170,170);}"));
        // DATAFRAME keeps every field.
        QCOMPARE(w->DATAFRAME.rowCount(), static_cast<std::size_t>(w->table->rowCount()));
    }

    void emptyFillKeepsTheRows()
    {
        Fixture f;
        auto w = f.window();
        QVERIFY(w->getColumns().isEmpty());
        w->populateTable(Json::parse(R"([{"id":1,"type_s":2},{"id":2,"type_s":3}])"));
        QCOMPARE(w->getColumns(), (QStringList{"id", "type_s"}));
        // An empty fill leaves the two old rows on screen but empties DATAFRAME, so the two no
        // longer agree. An empty body in load() behaves differently: there both keep their three
        // rows.
        w->populateTable(Json::array());
        QCOMPARE(w->table->rowCount(), 2);
        QVERIFY(w->DATAFRAME.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // rows left visible
        QTest::newRow("dup") << "dup"
                             << "0,2";
        QTest::newRow("DUP, any case") << "DUP"
                                       << "0,2";
        // The search text is not trimmed. " dup" occurs only inside "Veuve de Dupuis", where a
        // blank precedes the name, so row 2 alone remains.
        QTest::newRow("a blank in front is kept: Dupont no longer matches") << " dup"
                                                                            << "2";
        QTest::newRow("a blank inside matches") << "de dup"
                                                << "2";
        // The search looks at the displayed text. The code 2 is shown as "Féminin", so no cell
        // contains the digit.
        QTest::newRow("a code is not searched, its label is") << "2"
                                                              << "";
        QTest::newRow("label") << "fém"
                               << "1";
        QTest::newRow("accents are not folded") << "fem"
                                                << "";
        QTest::newRow("empty text shows every row") << ""
                                                    << "0,1,2";
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Fixture f;
        auto w = f.window();
        w->default_options = Json::parse(R"({"sexes":{"1":"Masculin","2":"Féminin"}})");
        w->populateTable(Json::parse(
            R"([{"nom":"Dupont","sexe":1},{"nom":"Martin","sexe":2},{"nom":"Veuve de Dupuis","sexe":1}])"));
        // Without this step the row with the empty text would pass even if the search did nothing.
        // Hiding everything first proves that matching rows are brought back, and that a new text
        // replaces the earlier filter.
        w->headerSearch->setText(QStringLiteral("zzz")); // every row hidden first
        w->headerSearch->setText(text);
        QStringList visible;
        for (int r = 0; r < w->table->rowCount(); ++r)
            if (!w->table->isRowHidden(r))
                visible << QString::number(r);
        QCOMPARE(visible.join(QLatin1Char(',')), shown);
    }

    void clicksAndDoubleClicks()
    {
        Fixture f;
        auto w = f.window();
        w->populateTable(
            Json::parse(R"([{"ID":125,"nom":"A","titre":"T"},{"ID":"126","nom":"B","titre":"U"}])"));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Prêt - --- soumissions"));
        // The signals are emitted by hand with row and column. Column 2 holds the title, yet the
        // status shows 125, the ID of row 0.
        emit w->table->cellClicked(0, 2);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Soumission : 125"));
        // A real double click would also send a plain click and change the status. Emitting this
        // signal alone shows that the double click itself leaves both the status and the cell text
        // unchanged.
        emit w->table->cellDoubleClicked(1, 1);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Soumission : 125"));
        QCOMPARE(w->table->item(1, 1)->text(), QStringLiteral("B"));
        // A later fill leaves the status as it was.
        w->populateTable(Json::parse(R"([{"ID":7}])"));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Soumission : 125"));
    }

    void failedFillIsReportedWithTheNormalCursor()
    {
        Fixture f;
        auto w = f.window();
        w->settings.isAppInProduction = false;
        w->populateTable(Json::parse(R"([{"ID":1},{"ID":2}])"));
        StdoutCapture out;
        // The first element is a valid record and the second is the number 5, so the fill fails on
        // the latter. The two rows of the earlier fill must still be counted afterwards.
        w->populateTable(Json::parse(R"([{"ID":3},5])"));
        QVERIFY(out.text().contains(QStringLiteral("DEBUG : Error in (populateTable) : ")));
        // A direct fill reports its own failure with an "about" box. A load whose body holds a
        // non-record expects a single "critical" box instead, so it must not pass through this
        // report as well.
        QCOMPARE(f.prompter.kinds(), QStringList{"about"});
        QCOMPARE(f.prompter.last().title, QStringLiteral("ZYV"));
        QVERIFY(f.prompter.last().text.startsWith(QStringLiteral("Une erreur est survenue : ")));
        // The cursor has to be restored on the error path too, not just after a successful fill.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(w->table->rowCount(), 2);
    }
};

// The macro creates the application object that widgets need before they are built. The moc file
// is included after the class because a Q_OBJECT class defined in a .cpp file needs its generated
// code in the same unit.
QTEST_MAIN(tst_manifestation_load)
#include "tst_manifestation_load.moc"

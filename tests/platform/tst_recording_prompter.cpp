// The recording prompter that every other test relies on.
#include "common/RecordingPrompter.h"

#include <QtTest>

class tst_recording_prompter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recordsAndAnswersFromScript()
    {
        RecordingPrompter rec;
        // Declared after the prompter, so it is destroyed first and the recorder is no longer
        // installed when it goes away.
        PrompterGuard guard(&rec);
        QCOMPARE(&Prompter::instance(), static_cast<Prompter *>(&rec));

        rec.questionAnswers << true << false;
        // Differs from the last queued answer, so the third question shows that the default is
        // used and not a repeat of the false before it.
        rec.defaultAnswer = true;
        // One queue serves the dialogs that return a single path. openFileName takes the first
        // entry and existingDirectory the second, so saveFileName finds it empty and gets the
        // answer for a cancelled dialog.
        rec.fileAnswers << QStringLiteral("/tmp/a.xlsx") << QStringLiteral("/tmp/out");
        rec.fileListAnswers << QStringList{QStringLiteral("/x/1.pdf"), QStringLiteral("/x/2.pdf")};
        rec.openUrlResult = false;

        Prompter::info(nullptr, "ZYV", "i");
        Prompter::warning(nullptr, "ZYV", "w");
        Prompter::critical(nullptr, "ZYV", "c");
        Prompter::about(nullptr, "A propos", "a");
        QCOMPARE(Prompter::ask(nullptr, "ZYV", "q1"), true);
        QCOMPARE(Prompter::ask(nullptr, "ZYV", "q2"), false);
        QCOMPARE(Prompter::ask(nullptr, "ZYV", "q3"), true); // queue empty: default
        Prompter &p = Prompter::instance();
        QCOMPARE(p.openFileName(nullptr, "OUVRIR FICHIER", "/start", "Excel (*.xlsx)"),
                 QStringLiteral("/tmp/a.xlsx"));
        QCOMPARE(p.existingDirectory(nullptr, "Dossier", "/d"), QStringLiteral("/tmp/out"));
        QCOMPARE(p.saveFileName(nullptr, "Enregistrer", "/s", ""), QString()); // queue empty: cancel
        QCOMPARE(p.openFileNames(nullptr, "Fichiers", "/f", "*.pdf").size(), 2);
        QCOMPARE(p.openUrl(QUrl::fromLocalFile("/tmp/a b.pdf")), false);

        QCOMPARE(rec.kinds(), (QStringList{"information", "warning", "critical", "about", "question",
                                           "question", "question", "openFileName", "existingDirectory",
                                           "saveFileName", "openFileNames", "openUrl"}));
        // Calls are kept in order from index 0: 3 is the about box, 5 the second question and 7
        // openFileName, whose starting folder is stored as the text.
        QCOMPARE(rec.calls[3].title, QStringLiteral("A propos"));
        QCOMPARE(rec.calls[5].text, QStringLiteral("q2"));
        QCOMPARE(rec.calls[7].text, QStringLiteral("/start"));
        QCOMPARE(rec.calls[7].filter, QStringLiteral("Excel (*.xlsx)"));
        QCOMPARE(rec.count("question"), 3);
        QCOMPARE(rec.openedUrls, QList<QUrl>{QUrl::fromLocalFile("/tmp/a b.pdf")});
    }

    void guardsRestoreWhatWasThere()
    {
        Prompter *const before = &Prompter::instance();
        {
            ScopedRecordingPrompter outer;
            {
                RecordingPrompter inner;
                PrompterGuard guard(&inner);
                Prompter::info(nullptr, "t", "to inner");
                QCOMPARE(inner.calls.size(), 1);
            }
            // The inner guard has ended, so this message must reach the outer recorder. A count of
            // one also shows that the inner message was not recorded here.
            Prompter::info(nullptr, "t", "to outer");
            QCOMPARE(outer.calls.size(), 1);
            QCOMPARE(outer.last().text, QStringLiteral("to outer"));
        }
        QCOMPARE(&Prompter::instance(), before);
        // The prompter found at the start was no recorder, so none was left installed by an
        // earlier test.
        QVERIFY(dynamic_cast<RecordingPrompter *>(before) == nullptr);
    }
};

QTEST_MAIN(tst_recording_prompter)
#include "tst_recording_prompter.moc"

#pragma once
// A badge-printing set-up for tests and the benchmark: a stand-in serving one
// event, its participants' photos and QR images from a generated data folder,
// and the run inputs that point at it, with a private print folder.
#include "common/StandinProcess.h"
#include "screens/BADGE_M/BadgePrintRun.h"

#include <QTemporaryDir>

#include <memory>

class BadgeFixture
{
public:
    struct Options {
        int participants = 12;
        bool eventImages = true; // headers and footers served; without, only the logo
        bool logo = true;
        bool photoFiles = true;  // photos and QR images as files of the data folder
        int qrEvery = 1;         // a QR image for every n-th participant (0: none)
        bool readableQr = false; // real QR codes of "<event>-<custid>", not blocky pictures
    };

    static constexpr const char *kEvent = "EVT2025";

    BadgeFixture();
    ~BadgeFixture();

    // Writes the data folder and starts the stand-in; false with errorString().
    bool start(const Options &options);
    QString errorString() const { return m_error; }

    StandinProcess &standin() { return *m_standin; }
    QString root() const { return m_dir.path(); }
    // The badge folder the run writes into.
    QString badgeFolder() const;
    const std::vector<nlohmann::ordered_json> &participants() const { return m_participants; }
    nlohmann::ordered_json event() const;

    // Everything but the selection and the options (defaults: all rows, ten
    // per page, template 1).
    badge::RunInputs inputs() const;

    static QImage qrPicture(int custid);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<StandinProcess> m_standin;
    std::vector<nlohmann::ordered_json> m_participants;
    QString m_error;
};

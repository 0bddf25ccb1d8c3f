#pragma once
// A qpdf output that goes straight into a file being saved, so that a
// written document is never whole in memory. A short write throws with the
// file's error; the caller cancels the save.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4 // only the std::shared_ptr interfaces of qpdf
#endif

#include <QSaveFile>

#include <qpdf/Pipeline.hh>

#include <stdexcept>

namespace pdf
{

class SaveFilePipeline : public Pipeline
{
public:
    // `identifier` names the output in qpdf's own messages.
    SaveFilePipeline(QSaveFile &file, const char *identifier) : Pipeline(identifier, nullptr), m_file(file) {}
    void write(unsigned char const *data, size_t len) override
    {
        if (m_file.write(reinterpret_cast<const char *>(data), qint64(len)) != qint64(len))
            throw std::runtime_error(m_file.errorString().toStdString());
    }
    void finish() override {}

private:
    QSaveFile &m_file;
};

} // namespace pdf

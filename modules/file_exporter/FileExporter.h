#pragma once
// Writes the lists of organised submissions into the folders of a tree. The
// submissions window makes one, with itself as parent; it keeps nothing
// between calls.
class QWidget;

class FileExporter
{
public:
    explicit FileExporter(QWidget *parent = nullptr);

    // Parent of the exports' report box; not owned.
    QWidget *parent = nullptr;
};

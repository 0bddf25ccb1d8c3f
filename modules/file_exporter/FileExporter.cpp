#include "modules/file_exporter/FileExporter.h"

FileExporter::FileExporter(QWidget *parent_) : parent(parent_) {}

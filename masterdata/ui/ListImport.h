#pragma once

#include <QString>
#include <functional>

class DBGrid;
class QWidget;

// The entry of the list import window ("导入外部数据"): appends rows read from a workbook to
// the dataset of grid, under the field mapping saved for importKey. The import window installs
// it when it is registered; until then the windows' import buttons stay disabled.
//
// What a caller provides: its import key, its grid (the mapping is first built from the grid's
// visible columns), and the dataset's "Tag" property ControlTag::Filling around the call, during
// which its insert handlers apply only their import defaults. The rows stay pending until the
// caller's save.
using ListImportRoutine =
    std::function<void(QWidget* owner, const QString& importKey, DBGrid* grid)>;
ListImportRoutine& ListImport();

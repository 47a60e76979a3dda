#include "ZFileListRow.h"

ZFileListRow::ZFileListRow(ZListModel& model, int k) : kind(k) {
    model.rows.push_back(this);
}

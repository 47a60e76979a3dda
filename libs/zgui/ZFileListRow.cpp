/*
 * Hands the model to the base row and stores the kind.
 */
#include "ZFileListRow.h"

ZFileListRow::ZFileListRow(ZListModel& model, int k) : ZListRow(&model), kind(k) {}

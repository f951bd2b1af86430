// The record is a plain value type; this file anchors its virtual table.
#include "folivo/engine/TransferRecord.h"

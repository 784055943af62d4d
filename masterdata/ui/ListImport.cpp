/*
 * Keeps one shared import routine, empty until assigned through the returned reference.
 */
#include "masterdata/ui/ListImport.h"

ListImportRoutine& ListImport() {
    static ListImportRoutine routine;
    return routine;
}

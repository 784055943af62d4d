/*
 * Starts libsodium through a static result, which later calls only test.
 */
#include "shell/security/SodiumInit.h"

#include "platform/db/DbError.h"

#include <sodium.h>

void ensureSodium() {
    static const int result = sodium_init();
    if (result < 0)
        throw DbError(QStringLiteral("加密库初始化失败"));
}

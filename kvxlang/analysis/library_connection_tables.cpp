#include "kvxlang/analysis/connection_model.h"

namespace kvxlang {

const ConnectionTables& libraryConnectionTables() {
    static const ConnectionTables tables{kPartOfSpeechTable, kConnectionMatrix};
    return tables;
}

}  // namespace kvxlang

#pragma once

#include "generator/nameresults.h"
#include "namestore/onecolumnmodel.h"

namespace quillfen {

// The results window's list: drawn names kept as positions in their pools,
// made into text only for the rows asked for.
class ResultsModel final : public OneColumnModel<NameResults>
{
public:
    using OneColumnModel::OneColumnModel;
};

} // namespace quillfen

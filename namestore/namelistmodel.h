#pragma once

#include "namestore/namerows.h"
#include "namestore/onecolumnmodel.h"

namespace quillfen {

// The list panels' model: names as the database gave them.
class NameListModel final : public OneColumnModel<NameRows>
{
public:
    using OneColumnModel::OneColumnModel;

    void removeAt(qsizetype position);
};

} // namespace quillfen

/*
 * Gathers the per-effect templates into one array of rows whose function pointers hide the record
 * types, so that callers need only an effect number and a CFilSpec. Row<N> settles at compile time
 * which pointers an effect gets, from what its unit and its record declare. Each stored lambda
 * fetches the record of its own number from the specification and hands it to the unit. The
 * lookups at the end rest on GetXformRow, which alone tests the range.
 */
#include "XformTable.h"

#include "FilSpec.h"
#include "Xforms.h"

#include <iterator>
#include <strings.h>

namespace {

// Names are compared without regard to case and the first match decides. A setter that returns
// false gives BadValue, so a caller can tell a wrong value from a name the effect doesn't have.
template <int N>
FieldResult SetFieldOf(CFilSpec& spec, const char* name, const char* value)
{
    for (const auto& field : XformUnit<N>::kFields)
        if (strcasecmp(field.name, name) == 0)
            return field.set(RecordOf<N>(spec), value) ? FieldResult::Set : FieldResult::BadValue;
    return FieldResult::UnknownName;
}

// A caller can walk the names from 0 up until null comes back, without knowing how many there are.
template <int N>
const char* FieldNameOf(int index)
{
    const auto& fields = XformUnit<N>::kFields;
    return index >= 0 && size_t(index) < std::size(fields) ? fields[size_t(index)].name : nullptr;
}

template <int N>
constexpr XformRow Row(const char* name, const char* dialogTitle, int templateId, AutoArg autoArg)
{
    using Stored = XformStoredRecord<N>;
    // The values follow the member order of XformRow. The six pointers start as null, and the
    // tests below fill in those that the effect supports.
    XformRow row{{name, dialogTitle, templateId, autoArg}, XformStored<N>::kBuilt, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr};
    // This asks the stored record, not the unit, so an effect that isn't built still gets its flag
    // pointer if its record has the member.
    if constexpr (requires(Stored r) { r.m_iWizardChooses; })
        row.wizardFlag = [](CFilSpec& s) -> int32_t* { return &RecordIn<N, Stored>(s).m_iWizardChooses; };
    // The branch is dropped at compile time for an effect that isn't built, so its XformUnit<N>
    // needs no Check, Choose or Apply for the table to compile.
    if constexpr (XformStored<N>::kBuilt) {
        using Unit = XformUnit<N>;
        row.check = [](CFilSpec& s, SIZE size) { return Unit::Check(RecordOf<N>(s), size); };
        row.choose = [](CFilSpec& s, XformChoice& c) { Unit::Choose(RecordOf<N>(s), c); };
        row.apply = [](CFilSpec& s) { return Unit::Apply(RecordOf<N>(s), s.Context()); };
        // kFields is optional in a unit. Both pointers are set together, so a test of one for null
        // answers for the other.
        if constexpr (requires { Unit::kFields; }) {
            row.setField = SetFieldOf<N>;
            row.fieldName = FieldNameOf<N>;
        }
    }
    return row;
}

// GetXformRow indexes this array directly, so each row's template argument must equal its
// position: Row<4> has to stay the fifth entry, or number 4 would reach another effect's record.
const XformRow kXforms[NUM_XFORMS] = {
    Row<0>("Banya", "Banya Settings", 186, AutoArg::Size),
    Row<1>("Blue China", "Blue China Settings", 238, AutoArg::None),
    Row<2>("Bubble", "Bubble Settings", 172, AutoArg::Selection),
    Row<3>("Clouds", "Cloud Formation Settings", 179, AutoArg::Selection),
    Row<4>("Color TV", "Color Television", 231, AutoArg::None),
    Row<5>("Crazy Paving", "Crazy Paving Settings", 241, AutoArg::None),
    Row<6>("Cross Stitch", "Cross Stitch Settings", 252, AutoArg::None),
    Row<7>("Cubist", "Cubist Settings", 240, AutoArg::None),
    Row<8>("Dalmation Illusion", "Dalmation Illusion Settings", 246, AutoArg::Selection),
    Row<9>("Dice", "Dice Settings", 254, AutoArg::None),
    Row<10>("Embroidery", "Embroidery settings", 230, AutoArg::Size),
    Row<11>("Ethnic", "Ethnic Settings", 250, AutoArg::Selection),
    Row<12>("Explode", "Explode Settings", 207, AutoArg::None),
    Row<13>("Fallen Leaves", "Fallen Leaves Settings", 222, AutoArg::None),
    Row<14>("Fallen Letters", "Fallen Letters Settings", 182, AutoArg::Selection),
    Row<15>("Flowers", "Flowers Settings", 208, AutoArg::Selection),
    Row<16>("Futurist", "Futurist Settings", 242, AutoArg::None),
    Row<17>("Haaisi", "Haaisi Parameters", 203, AutoArg::None),
    Row<18>("Image Chaos Order", "Image Chaos Settings", 248, AutoArg::None),
    Row<19>("Indigo", "Indigo Settings", 249, AutoArg::Selection),
    Row<20>("Ivy", "Ivy Settings", 214, AutoArg::Selection),
    Row<21>("Zemvo", "Zemvo Settings", 198, AutoArg::None),
    Row<22>("Liquid Energy", "Liquid Energy Settings", 184, AutoArg::Selection),
    Row<23>("Mad Painter", "Mad Painter Settings", 178, AutoArg::Picture),
    Row<24>("Vessaline Gostrel", "Vessalyne Gostrel Settings", 159, AutoArg::None),
    Row<25>("Mist", "Mist Formation Settings", 180, AutoArg::None),
    Row<26>("Fendlaw", "Fendlaw settings", 234, AutoArg::Size),
    Row<27>("Mosaic", "Mosaic settings", 142, AutoArg::Size),
    Row<28>("Net", "Net settings", 192, AutoArg::Size),
    Row<29>("Number Puzzle", "Number Puzzle Settings", 245, AutoArg::None),
    Row<30>("Old Film", "Old Film Settings", 205, AutoArg::None),
    Row<31>("Op Art", "Op Art Settings", 165, AutoArg::Size),
    Row<32>("Pearls", "Pearls on Silk", 225, AutoArg::SelectionAndSize),
    Row<33>("Peeling Plaster", "Peeling plaster", 232, AutoArg::Selection),
    Row<34>("Phases", "Phases settings", 213, AutoArg::Size),
    Row<35>("Drubwick", "Hulvane Drubwick settings", 235, AutoArg::Size),
    Row<36>("Pop-Art", "Pop Art Settings", 239, AutoArg::Selection),
    Row<37>("Primitive Art", "Primitive Art Settings", 219, AutoArg::Selection),
    Row<38>("Relief Map", "Aerial View Settings", 176, AutoArg::Selection),
    Row<39>("Quivenne (Amsolet)", "Amsolet Quivenne Settings", 255, AutoArg::Selection),
    Row<40>("Spider's Web", "Spider's Web Settings", 251, AutoArg::Selection),
    Row<41>("StarDust", "Stardust Settings", 153, AutoArg::None),
    Row<42>("Swarms", "Swarm Settings", 168, AutoArg::None),
    Row<43>("Tekno Frag", "Tekno Cubism Settings", 224, AutoArg::None),
    Row<44>("Text", "Text Settings", 221, AutoArg::Size),
    Row<45>("Welkrin (Thurlen)", "Thurlen Welkrin Settings", 253, AutoArg::Selection),
    Row<46>("Vorticist", "Vorticist Settings", 243, AutoArg::None),
    Row<47>("Warp Print", "Warp Print Settings", 247, AutoArg::None),
    Row<48>("Web Fade", "WEB Fading Settings", 204, AutoArg::NoRandomChoice),
    Row<49>("Wood", "Wood Settings", 175, AutoArg::Selection),
};

} // namespace

const XformRow* GetXformRow(int effect)
{
    if (effect < 0 || effect >= NUM_XFORMS)
        return nullptr;
    return &kXforms[effect];
}

// The result points into the constant table, so it stays valid for the whole run and nobody has to
// free it.
const XformInfo* GetXformInfo(int effect)
{
    const XformRow* row = GetXformRow(effect);
    return row ? &row->info : nullptr;
}

const char* GetXformName(int effect)
{
    // The null effect has no row, so it is named before the lookup, which would otherwise end in
    // "?".
    if (effect == NULLFILTER)
        return "Null";
    const XformInfo* info = GetXformInfo(effect);
    return info ? info->name : "?";
}

// The row is tested first, so a number outside the table gives false just like an effect that
// isn't built.
bool XformAvailable(int effect)
{
    const XformRow* row = GetXformRow(effect);
    return row && row->built;
}

// If 4 were the lowest built number, 10 unbuilt would give 4, while a built 10 would give 10. When
// no effect is built the argument comes back unchanged, so the result alone doesn't prove that an
// effect can be drawn.
int BuiltXformOr(int effect)
{
    if (XformAvailable(effect))
        return effect;
    for (int i = 0; i < NUM_XFORMS; ++i)
        if (XformAvailable(i))
            return i;
    return effect;
}

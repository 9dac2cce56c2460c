/*
 * Spells out the persistent schema as plain data: eight entities with their properties, one index
 * and two relations, with hard-coded ids and uids. Small helpers fill the definitions,
 * getObjectBoxModel assembles them into a new Model, and programModel keeps one copy for the whole
 * process. Table writers take their slot counts from that copy, while schemaConflict compares ids,
 * uids and property types with a stored model. A number that has reached a database must therefore
 * not be altered or given to something else.
 */
#include "core/services/db/model.h"

namespace {
using T = PropertyType;

// Leaves targetEntity empty and index at 0, 0, as suits a plain property. The one relation
// property gets both set after this call.
PropertyDef prop(const char* name, T type, uint32_t id, uint64_t uid, uint32_t flags = 0)
{
    PropertyDef p;
    p.name = name;
    p.type = type;
    p.id = {id, uid};
    p.flags = flags;
    return p;
}

// The id property is fixed at property id 1 and type Long, because the bindings read and write the
// record id as a long in slot 1.
PropertyDef idProp(uint64_t uid) { return prop("id", T::Long, 1, uid, PropertyFlags::id); }

// lastProperty is passed in rather than taken from the list, since it can lie above the highest id
// listed: UserDataEntity lists ids up to 22 but passes 23.
EntityDef entity(const char* name, uint32_t id, uint64_t uid, IdUid lastProperty, std::vector<PropertyDef> properties,
                 std::vector<RelationDef> relations = {})
{
    EntityDef e;
    e.name = name;
    e.id = {id, uid};
    e.lastProperty = lastProperty;
    e.properties = std::move(properties);
    e.relations = std::move(relations);
    return e;
}

// Shared by the DeviceEntity definition and the two devices relations. schemaConflict compares a
// relation's target as a whole pair, so the three uses must stay identical.
const IdUid kDevice{3, 4249170330039132700ULL};
} // namespace

// Searches by id because ids have gaps and are not positions: in UserDataEntity, id 6 is the fifth
// item. An id that is not listed gives null, which schemaConflict takes as a new property. The
// pointer leads into the properties vector and is valid only while that stays unchanged.
const PropertyDef* EntityDef::property(uint32_t propertyId) const
{
    for (const PropertyDef& p : properties)
        if (p.id.id == propertyId)
            return &p;
    return nullptr;
}

// Matches on the id alone and leaves the uid to the caller. An undeclared id, such as 14 in the
// program's model, gives null. The result points into this Model, so the Model must outlive it;
// calling this on a temporary would leave a dangling pointer.
const EntityDef* Model::entity(uint32_t entityId) const
{
    for (const EntityDef& e : entities)
        if (e.id.id == entityId)
            return &e;
    return nullptr;
}

// To add a property, take the id after the entity's lastProperty, give it a new uid and move
// lastProperty to that pair. For Website, whose last id is 2, that means id 3. Raising
// lastProperty also widens the table, so the writer has room for the new slot.
Model getObjectBoxModel()
{
    Model m;
    m.entities.push_back(entity("AppData", 1, 8109438054083727979ULL, {9, 6529008235197556438ULL},
                                {idProp(5818484395233506486ULL),
                                 prop("name", T::String, 2, 4692644670620420896ULL),
                                 prop("bundleId", T::String, 3, 8095874281193740959ULL),
                                 prop("iconBytes", T::ByteVector, 4, 251056091016684547ULL),
                                 prop("iconPath", T::String, 5, 2495380619769283149ULL),
                                 prop("appPath", T::String, 6, 4450097850864964786ULL),
                                 prop("isEnabled", T::Bool, 7, 961998165971833378ULL),
                                 prop("lastUpdateTime", T::Long, 8, 3070023067299481568ULL),
                                 prop("removed", T::Bool, 9, 6529008235197556438ULL)}));
    m.entities.push_back(entity("AppSetting", 2, 687217704776011576ULL, {23, 853140105317312758ULL},
                                {idProp(3510248969077851513ULL),
                                 prop("isSplitTunnelingOn", T::Bool, 3, 3039149514872679626ULL),
                                 prop("locale", T::String, 4, 8380353672446932820ULL),
                                 prop("oAuthToken", T::String, 5, 2654649825181931771ULL),
                                 prop("userLoggedIn", T::Bool, 6, 6744815296056712828ULL),
                                 prop("blockAds", T::Bool, 7, 7437540425271471596ULL),
                                 prop("email", T::String, 8, 2584154697741095523ULL),
                                 prop("showSplashScreen", T::Bool, 9, 4176228116314272090ULL),
                                 prop("telemetryConsent", T::Bool, 13, 8918901309223826671ULL),
                                 prop("telemetryDialogDismissed", T::Bool, 14, 2408270352417603228ULL),
                                 prop("successfulConnection", T::Bool, 15, 2605651149110192739ULL),
                                 prop("routingModeRaw", T::String, 17, 557133969672494375ULL),
                                 prop("onboardingCompleted", T::Bool, 21, 1946758950007753981ULL),
                                 prop("environment", T::String, 22, 1798613131332202898ULL),
                                 prop("themeMode", T::String, 23, 853140105317312758ULL)}));
    m.entities.push_back(entity("DeviceEntity", kDevice.id, kDevice.uid, {4, 4534248771562227303ULL},
                                {idProp(6219343342665160538ULL),
                                 prop("deviceId", T::String, 2, 4315712206534823632ULL),
                                 prop("name", T::String, 3, 8612932721577961741ULL),
                                 prop("created", T::Long, 4, 4534248771562227303ULL)}));
    m.entities.push_back(entity("PrivateServerEntity", 6, 4973796228302910111ULL, {11, 5980712756656597442ULL},
                                {idProp(8851495684939286531ULL),
                                 prop("serverName", T::String, 2, 7849498949423812270ULL),
                                 prop("externalIp", T::String, 3, 887911796261161710ULL),
                                 prop("port", T::String, 4, 6797091314608446454ULL),
                                 prop("accessToken", T::String, 5, 6240428073828203383ULL),
                                 prop("isJoined", T::Bool, 7, 4385552681893466490ULL),
                                 prop("userSelected", T::Bool, 8, 1698964234609177040ULL),
                                 prop("serverLocationName", T::String, 9, 8094537589605119730ULL),
                                 prop("serverCountryCode", T::String, 10, 2586080786978004288ULL),
                                 prop("protocol", T::String, 11, 5980712756656597442ULL)}));
    // The last property id, 23, is above the highest listed one, 22. It still counts: tables get
    // 24 slots, and a database that recorded 23 would be refused if this went down to 22.
    m.entities.push_back(entity("UserDataEntity", 11, 4557824412096950738ULL, {23, 5829217254102946918ULL},
                                {idProp(3520340269568541650ULL),
                                 prop("userId", T::Long, 2, 8888824583143494434ULL),
                                 prop("code", T::String, 3, 5865459003418072795ULL),
                                 prop("token", T::String, 4, 575650820145266208ULL),
                                 prop("phone", T::String, 6, 1307967724187900608ULL),
                                 prop("email", T::String, 7, 1402080787246041136ULL),
                                 prop("userStatus", T::String, 8, 8674297678038990158ULL),
                                 prop("locale", T::String, 10, 1457534506886623999ULL),
                                 prop("tovraEnabled", T::Bool, 15, 1734428572922835814ULL),
                                 prop("servers", T::String, 16, 8393843414357574519ULL),
                                 prop("deviceID", T::String, 21, 6487851609758792533ULL),
                                 prop("unpassRegistered", T::Bool, 22, 3794833187885345640ULL)},
                                {RelationDef{{2, 297124301285732315ULL}, "devices", kDevice}}));

    // The to-one link is an ordinary property that holds the target's row id, which is why the
    // binding writes it with addLong in slot 6. The two flags combine to 8 + 512 = 520.
    PropertyDef userDataRef = prop("legacyUserDataId", T::Relation, 6, 7755562986946953188ULL,
                                   PropertyFlags::indexed | PropertyFlags::indexPartialSkipZero);
    // A to-one target is given by entity name, whereas a RelationDef names its target by id and
    // uid. This and the index must be set before the entity is built below, because the property
    // is copied into its list.
    userDataRef.targetEntity = "UserDataEntity";
    userDataRef.index = {3, 1452151582306513699ULL};
    m.entities.push_back(entity("UserResponseEntity", 12, 246288270905950306ULL, {6, 7755562986946953188ULL},
                                {idProp(8953156686709270278ULL),
                                 prop("legacyID", T::Long, 2, 8750795235920520422ULL),
                                 prop("legacyToken", T::String, 3, 476511431574864213ULL),
                                 prop("emailConfirmed", T::Bool, 4, 8252409828556421464ULL),
                                 prop("success", T::Bool, 5, 5056325535516113749ULL), userDataRef},
                                {RelationDef{{3, 5180174885065282242ULL}, "devices", kDevice}}));
    m.entities.push_back(entity("Website", 13, 5371815775673175384ULL, {2, 6278046723197261570ULL},
                                {idProp(7537711909627555199ULL),
                                 prop("domain", T::String, 2, 6278046723197261570ULL)}));
    m.entities.push_back(entity("ServerLocationEntity", 15, 8199208392537907961ULL, {11, 4150978985643450510ULL},
                                {idProp(5986838658829785528ULL),
                                 prop("serverName", T::String, 4, 8032330847275345473ULL),
                                 prop("serverType", T::String, 5, 616996754378264721ULL),
                                 prop("countryCode", T::String, 6, 9033661669185195868ULL),
                                 prop("country", T::String, 7, 2125473202380216965ULL),
                                 prop("city", T::String, 8, 9004572906869766608ULL),
                                 prop("displayName", T::String, 9, 7845913040190483495ULL),
                                 prop("autoLocationJson", T::String, 10, 8116798153105246070ULL),
                                 prop("protocol", T::String, 11, 4150978985643450510ULL)}));

    // These are the highest ids handed out so far, not the highest in use: the last entity is 16
    // although the list ends at 15. Lowering it to 15 would make schemaConflict refuse a database
    // that recorded 16.
    m.lastEntity = {16, 7100413957344193553ULL};
    // The same pair as the index of legacyUserDataId. A further index would take id 4, and this
    // line would have to move with it.
    m.lastIndex = {3, 1452151582306513699ULL};
    m.lastRelation = {3, 5180174885065282242ULL};
    return m;
}

// Built on the first call and shared from then on; C++ guarantees that concurrent first calls
// initialise it once. Entity pointers taken from it stay valid until the program's static objects
// are destroyed.
const Model& programModel()
{
    static const Model model = getObjectBoxModel();
    return model;
}

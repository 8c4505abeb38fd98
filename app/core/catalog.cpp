/*
 * Supplies suggestion lists for vehicles, home appliances, pets and persons, all from constant
 * tables in the code. A vehicle type selects one make table, from which makesFor takes the names
 * and modelsFor the models of one make. An appliance name is searched for keywords to find a
 * category, and that category selects the makes. Care and operation lists are chosen directly by
 * species, vehicle type or age group. The tables are function-local statics, built at first use
 * and not changed afterwards, so references to them can be kept while the program runs.
 */
#include "core/catalog.h"

#include "core/entity.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace toravel {

namespace {

// Serves both "Moto" and "Scooter", so motorbikes and scooters share one table. A make can appear
// here and among the cars with different models: Honda has "Africa Twin" here and "Civic" there.
const MakeTable &_motorbikes()
{
    // static builds the table once, at the first call, and C++ makes concurrent first calls wait
    // until it is ready. Without it the returned reference would point to a destroyed local.
    static const MakeTable table {
        { u"Aprilia"_s, { u"RS 660"_s, u"SR GT"_s, u"Tuareg 660"_s, u"Tuono 660"_s } },
        { u"BMW Motorrad"_s,
            { u"C 400 X"_s, u"F 800 GS"_s, u"F 900 R"_s, u"F 900 XR"_s, u"G 310 R"_s,
                u"R 1250 GS"_s, u"R 1300 GS"_s, u"R nineT"_s } },
        { u"Ducati"_s,
            { u"Diavel"_s, u"Monster"_s, u"Multistrada"_s, u"Panigale V2"_s, u"Scrambler"_s } },
        { u"Harley-Davidson"_s,
            { u"Fat Boy"_s, u"Pan America"_s, u"Road King"_s, u"Sportster S"_s, u"Street Bob"_s } },
        { u"Honda"_s,
            { u"Africa Twin"_s, u"CB500F"_s, u"CB500X"_s, u"CB650R"_s, u"CBR650R"_s, u"Forza 125"_s,
                u"Gold Wing"_s, u"NC750X"_s, u"PCX 125"_s, u"Rebel 500"_s, u"Transalp"_s,
                u"X-ADV"_s } },
        { u"Kawasaki"_s,
            { u"Ninja 650"_s, u"Versys 650"_s, u"Vulcan S"_s, u"Z400"_s, u"Z650"_s, u"Z900"_s } },
        { u"KTM"_s,
            { u"1290 Super Duke"_s, u"890 Adventure"_s, u"Duke 125"_s, u"Duke 390"_s,
                u"Duke 790"_s } },
        { u"Kymco"_s, { u"Agility"_s, u"AK 550"_s, u"Downtown"_s, u"People S"_s } },
        { u"Niu"_s, { u"MQi"_s, u"NQi"_s } },
        { u"Peugeot Motocycles"_s, { u"Django"_s, u"Kisbee"_s, u"Metropolis"_s, u"Tweet"_s } },
        { u"Piaggio"_s, { u"Beverly"_s, u"Liberty"_s, u"Medley"_s, u"MP3"_s } },
        { u"Royal Enfield"_s,
            { u"Classic 350"_s, u"Himalayan"_s, u"Interceptor 650"_s, u"Meteor 350"_s } },
        { u"Silence"_s, { u"S01"_s } },
        { u"Suzuki"_s,
            { u"Burgman 400"_s, u"GSX-S1000"_s, u"GSX-S750"_s, u"SV650"_s, u"V-Strom 650"_s,
                u"V-Strom 800"_s } },
        { u"Sym"_s, { u"Jet 14"_s, u"Joymax"_s, u"Symphony"_s } },
        { u"Triumph"_s,
            { u"Bonneville T100"_s, u"Speed 400"_s, u"Street Triple"_s, u"Tiger 900"_s,
                u"Trident 660"_s } },
        { u"Vespa"_s, { u"GTS"_s, u"Primavera"_s, u"Sprint"_s } },
        { u"Yamaha"_s,
            { u"MT-07"_s, u"MT-09"_s, u"MT-125"_s, u"NMAX 125"_s, u"R7"_s, u"Ténéré 700"_s,
                u"TMAX"_s, u"Tracer 7"_s, u"Tracer 9"_s, u"XMAX 125"_s, u"XSR700"_s } },
    };
    return table;
}

// Each make has an empty model list, so makesFor offers names for this type while modelsFor gives
// nothing, even for a make it knows.
const MakeTable &_motorhomes()
{
    static const MakeTable table {
        { u"Adria"_s, {} },
        { u"Benimar"_s, {} },
        { u"Bürstner"_s, {} },
        { u"Carado"_s, {} },
        { u"Challenger"_s, {} },
        { u"Chausson"_s, {} },
        { u"Dethleffs"_s, {} },
        { u"Fleurette"_s, {} },
        { u"Font Vendôme"_s, {} },
        { u"Hobby"_s, {} },
        { u"Hymer"_s, {} },
        { u"Knaus"_s, {} },
        { u"Pilote"_s, {} },
        { u"Pössl"_s, {} },
        { u"Rapido"_s, {} },
    };
    return table;
}

// "Peugeot Cycles" is a different name from the "Peugeot" of the cars; names are compared whole,
// so one does not stand in for the other. As with the motorhomes, no models are listed.
const MakeTable &_bikes()
{
    static const MakeTable table {
        { u"BMC"_s, {} },
        { u"Brompton"_s, {} },
        { u"Cannondale"_s, {} },
        { u"Canyon"_s, {} },
        { u"Cube"_s, {} },
        { u"Decathlon"_s, {} },
        { u"Gazelle"_s, {} },
        { u"Giant"_s, {} },
        { u"Lapierre"_s, {} },
        { u"Look"_s, {} },
        { u"Moustache"_s, {} },
        { u"O2feel"_s, {} },
        { u"Orbea"_s, {} },
        { u"Peugeot Cycles"_s, {} },
        { u"Scott"_s, {} },
        { u"Specialized"_s, {} },
        { u"Trek"_s, {} },
        { u"VanMoof"_s, {} },
    };
    return table;
}

// Models are offered in the order written here, as modelsFor does not sort. Peugeot has "508"
// before "2008", where a text sort would put "2008" right after "108".
const MakeTable &_cars()
{
    static const MakeTable table {
        { u"Alfa Romeo"_s,
            { u"Giulia"_s, u"Giulietta"_s, u"Junior"_s, u"Stelvio"_s, u"Tonale"_s } },
        { u"Audi"_s,
            { u"A1"_s, u"A3"_s, u"A4"_s, u"A5"_s, u"A6"_s, u"Q2"_s, u"Q3"_s, u"Q4 e-tron"_s,
                u"Q5"_s, u"Q7"_s, u"Q8 e-tron"_s, u"TT"_s } },
        { u"BMW"_s,
            { u"Série 1"_s, u"Série 2"_s, u"Série 3"_s, u"Série 4"_s, u"Série 5"_s, u"X1"_s,
                u"X2"_s, u"X3"_s, u"X4"_s, u"X5"_s, u"i3"_s, u"i4"_s, u"iX"_s, u"iX1"_s } },
        { u"BYD"_s, { u"Atto 3"_s, u"Dolphin"_s, u"Seal"_s } },
        { u"Citroën"_s,
            { u"Ami"_s, u"Berlingo"_s, u"C1"_s, u"C3"_s, u"C3 Aircross"_s, u"C4"_s, u"C4 Picasso"_s,
                u"C4 X"_s, u"C5 Aircross"_s, u"C5 X"_s, u"Jumper"_s, u"Jumpy"_s, u"SpaceTourer"_s,
                u"Xsara"_s, u"ë-C4"_s } },
        { u"Cupra"_s, { u"Ateca"_s, u"Born"_s, u"Formentor"_s, u"Leon"_s } },
        { u"Dacia"_s,
            { u"Bigster"_s, u"Dokker"_s, u"Duster"_s, u"Jogger"_s, u"Lodgy"_s, u"Logan"_s,
                u"Sandero"_s, u"Spring"_s } },
        { u"DS"_s, { u"DS 3"_s, u"DS 4"_s, u"DS 7"_s, u"DS 9"_s } },
        { u"Fiat"_s,
            { u"500"_s, u"500X"_s, u"600"_s, u"Doblò"_s, u"Ducato"_s, u"Panda"_s, u"Punto"_s,
                u"Tipo"_s } },
        { u"Ford"_s,
            { u"C-Max"_s, u"EcoSport"_s, u"Fiesta"_s, u"Focus"_s, u"Galaxy"_s, u"Kuga"_s,
                u"Mustang Mach-E"_s, u"Puma"_s, u"Ranger"_s, u"S-Max"_s, u"Transit"_s,
                u"Transit Custom"_s } },
        { u"Honda"_s, { u"Civic"_s, u"CR-V"_s, u"e:Ny1"_s, u"HR-V"_s, u"Jazz"_s, u"ZR-V"_s } },
        { u"Hyundai"_s,
            { u"Bayon"_s, u"i10"_s, u"i20"_s, u"i30"_s, u"Ioniq 5"_s, u"Ioniq 6"_s, u"Kona"_s,
                u"Santa Fe"_s, u"Tucson"_s } },
        { u"Iveco"_s, { u"Daily"_s } },
        { u"Jeep"_s,
            { u"Avenger"_s, u"Compass"_s, u"Grand Cherokee"_s, u"Renegade"_s, u"Wrangler"_s } },
        { u"Kia"_s,
            { u"Ceed"_s, u"EV6"_s, u"EV9"_s, u"Niro"_s, u"Picanto"_s, u"Rio"_s, u"Sorento"_s,
                u"Sportage"_s, u"Stonic"_s, u"XCeed"_s } },
        { u"Land Rover"_s,
            { u"Defender"_s, u"Discovery"_s, u"Discovery Sport"_s, u"Range Rover"_s,
                u"Range Rover Evoque"_s, u"Range Rover Sport"_s, u"Range Rover Velar"_s } },
        { u"Lexus"_s, { u"ES"_s, u"NX"_s, u"RX"_s, u"UX"_s } },
        { u"Mazda"_s,
            { u"CX-3"_s, u"CX-30"_s, u"CX-5"_s, u"CX-60"_s, u"Mazda2"_s, u"Mazda3"_s, u"MX-5"_s } },
        { u"Mercedes-Benz"_s,
            { u"CLA"_s, u"Citan"_s, u"Classe A"_s, u"Classe B"_s, u"Classe C"_s, u"Classe E"_s,
                u"Classe S"_s, u"EQA"_s, u"EQC"_s, u"GLA"_s, u"GLB"_s, u"GLC"_s, u"GLE"_s,
                u"Sprinter"_s, u"Vito"_s } },
        { u"MG"_s, { u"Marvel R"_s, u"MG3"_s, u"MG4"_s, u"MG HS"_s, u"MG ZS"_s } },
        { u"Mini"_s,
            { u"Cabrio"_s, u"Clubman"_s, u"Countryman"_s, u"Mini 3 portes"_s,
                u"Mini 5 portes"_s } },
        { u"Mitsubishi"_s,
            { u"ASX"_s, u"Eclipse Cross"_s, u"L200"_s, u"Outlander"_s, u"Space Star"_s } },
        { u"Nissan"_s,
            { u"Ariya"_s, u"Juke"_s, u"Leaf"_s, u"Micra"_s, u"Navara"_s, u"Primastar"_s,
                u"Qashqai"_s, u"Townstar"_s, u"X-Trail"_s } },
        { u"Opel"_s,
            { u"Astra"_s, u"Combo"_s, u"Corsa"_s, u"Crossland"_s, u"Grandland"_s, u"Insignia"_s,
                u"Meriva"_s, u"Mokka"_s, u"Movano"_s, u"Vivaro"_s, u"Zafira"_s } },
        { u"Peugeot"_s,
            { u"108"_s, u"206"_s, u"207"_s, u"208"_s, u"307"_s, u"308"_s, u"407"_s, u"408"_s,
                u"508"_s, u"2008"_s, u"3008"_s, u"5008"_s, u"Boxer"_s, u"Expert"_s, u"Partner"_s,
                u"Rifter"_s, u"Traveller"_s } },
        { u"Porsche"_s, { u"911"_s, u"Cayenne"_s, u"Macan"_s, u"Panamera"_s, u"Taycan"_s } },
        { u"Renault"_s,
            { u"Arkana"_s, u"Austral"_s, u"Captur"_s, u"Clio"_s, u"Espace"_s, u"Kadjar"_s,
                u"Kangoo"_s, u"Koleos"_s, u"Laguna"_s, u"Master"_s, u"Mégane"_s, u"Mégane E-Tech"_s,
                u"R5 E-Tech"_s, u"Rafale"_s, u"Scénic"_s, u"Symbioz"_s, u"Talisman"_s, u"Trafic"_s,
                u"Twingo"_s, u"Zoe"_s } },
        { u"Seat"_s, { u"Arona"_s, u"Ateca"_s, u"Ibiza"_s, u"Leon"_s, u"Tarraco"_s } },
        { u"Skoda"_s,
            { u"Enyaq"_s, u"Fabia"_s, u"Kamiq"_s, u"Karoq"_s, u"Kodiaq"_s, u"Octavia"_s, u"Scala"_s,
                u"Superb"_s } },
        { u"Smart"_s, { u"#1"_s, u"Forfour"_s, u"Fortwo"_s } },
        { u"Suzuki"_s, { u"Ignis"_s, u"Jimny"_s, u"S-Cross"_s, u"Swift"_s, u"Vitara"_s } },
        { u"Tesla"_s, { u"Model 3"_s, u"Model S"_s, u"Model X"_s, u"Model Y"_s } },
        { u"Toyota"_s,
            { u"Auris"_s, u"Aygo X"_s, u"C-HR"_s, u"Corolla"_s, u"Hilux"_s, u"Land Cruiser"_s,
                u"Prius"_s, u"Proace"_s, u"RAV4"_s, u"Yaris"_s, u"Yaris Cross"_s } },
        { u"Volkswagen"_s,
            { u"Arteon"_s, u"Caddy"_s, u"Crafter"_s, u"Golf"_s, u"ID.3"_s, u"ID.4"_s, u"ID. Buzz"_s,
                u"Passat"_s, u"Polo"_s, u"T-Cross"_s, u"T-Roc"_s, u"Taigo"_s, u"Tiguan"_s,
                u"Touareg"_s, u"Touran"_s, u"Transporter"_s, u"Up!"_s } },
        { u"Volvo"_s,
            { u"EX30"_s, u"S60"_s, u"V60"_s, u"V90"_s, u"XC40"_s, u"XC60"_s, u"XC90"_s } },
    };
    return table;
}

} // namespace

// The order of the rows is part of the logic, because makesOfAppliance stops at the first row with
// a keyword found in the name. Narrow words therefore have to stand before broad ones: "Pompe de
// piscine" is pool and "Pompe à chaleur" is heatPump only because those rows come before waterPump
// with its plain "pompe".
const QList<ApplianceCategory> &applianceKeywords()
{
    // Keywords are written in lower case and without accents because they are searched in a folded
    // name. Shortened ones cover several words: "climatis" is found in "climatiseur" and
    // "climatisation", "lave-" in "lave-linge" and "lave-vaisselle".
    static const QList<ApplianceCategory> table {
        { u"pool"_s, { u"piscine"_s } },
        { u"mower"_s, { u"tondeuse"_s } },
        { u"irrigation"_s, { u"arrosage"_s } },
        { u"wine"_s, { u"cave a vin"_s } },
        { u"heatPump"_s, { u"pompe a chaleur"_s, u" pac "_s, u"climatis"_s, u" clim "_s } },
        { u"boiler"_s, { u"chaudiere"_s } },
        { u"waterHeater"_s, { u"chauffe-eau"_s, u"chauffe eau"_s, u"ballon"_s, u"cumulus"_s } },
        { u"softener"_s, { u"adoucisseur"_s, u"filtre"_s } },
        { u"waterPump"_s, { u"pompe"_s, u"surpresseur"_s } },
        { u"stove"_s, { u"poele"_s, u"insert"_s } },
        { u"radiator"_s, { u"radiateur"_s, u"seche-serviette"_s, u"convecteur"_s } },
        { u"ventilation"_s, { u"vmc"_s, u"ventilation"_s } },
        { u"cooking"_s, { u"four"_s, u"plaque"_s, u"hotte"_s, u"micro-onde"_s, u"cuisiniere"_s } },
        { u"appliances"_s,
            { u"refrigerateur"_s, u"frigo"_s, u"congelateur"_s, u"lave-"_s, u"seche-linge"_s,
                u"machine a laver"_s } },
        { u"openings"_s, { u"volet"_s, u"portail"_s, u"porte de garage"_s, u"store"_s } },
        { u"security"_s,
            { u"alarme"_s, u"visiophone"_s, u"interphone"_s, u"detecteur"_s, u"camera"_s } },
        { u"network"_s, { u" box "_s, u"routeur"_s, u"wifi"_s, u"wi-fi"_s } },
        { u"solar"_s, { u"solaire"_s, u"photovolta"_s } },
        { u"charger"_s, { u"borne"_s, u"recharge"_s } },
    };
    return table;
}

// Row order has no effect here, as the makes are sorted after selection. Each category of
// applianceKeywords needs a row whose key is spelled the same, or a recognised appliance would be
// offered no makes at all. A make may stand in several rows, as "Atlantic" does under boiler,
// heatPump and others.
const QList<ApplianceMakes> &makesByCategory()
{
    // A new category needs a row in both tables. With a row only here, its makes would be offered
    // only when no category is recognised.
    static const QList<ApplianceMakes> table {
        { u"appliances"_s,
            { u"AEG"_s, u"Beko"_s, u"Bosch"_s, u"Brandt"_s, u"Candy"_s, u"Electrolux"_s,
                u"Essentiel B"_s, u"Haier"_s, u"Hisense"_s, u"Hotpoint"_s, u"Indesit"_s, u"LG"_s,
                u"Liebherr"_s, u"Listo"_s, u"Miele"_s, u"Proline"_s, u"Samsung"_s, u"Sharp"_s,
                u"Siemens"_s, u"Smeg"_s, u"Valberg"_s, u"Vedette"_s, u"Whirlpool"_s } },
        { u"cooking"_s,
            { u"AEG"_s, u"Bosch"_s, u"Brandt"_s, u"De Dietrich"_s, u"Electrolux"_s, u"Elica"_s,
                u"Essentiel B"_s, u"Faure"_s, u"LG"_s, u"Listo"_s, u"Miele"_s, u"Neff"_s,
                u"Panasonic"_s, u"Proline"_s, u"Roblin"_s, u"Rosières"_s, u"Samsung"_s, u"Sauter"_s,
                u"Siemens"_s, u"Smeg"_s, u"Valberg"_s, u"Whirlpool"_s } },
        { u"boiler"_s,
            { u"Ariston"_s, u"Atlantic"_s, u"Bosch"_s, u"Buderus"_s, u"Chaffoteaux"_s, u"Chappée"_s,
                u"De Dietrich"_s, u"ELM Leblanc"_s, u"Frisquet"_s, u"Riello"_s, u"Saunier Duval"_s,
                u"Vaillant"_s, u"Viessmann"_s } },
        { u"heatPump"_s,
            { u"Airwell"_s, u"Atlantic"_s, u"Daikin"_s, u"De Dietrich"_s, u"Fujitsu"_s,
                u"Hitachi"_s, u"LG"_s, u"Mitsubishi Electric"_s, u"Panasonic"_s, u"Samsung"_s,
                u"Saunier Duval"_s, u"Toshiba"_s, u"Viessmann"_s } },
        { u"waterHeater"_s,
            { u"Ariston"_s, u"Atlantic"_s, u"Chaffoteaux"_s, u"De Dietrich"_s, u"Saunier Duval"_s,
                u"Sauter"_s, u"Thermor"_s, u"Viessmann"_s } },
        { u"softener"_s, { u"BWT"_s, u"Culligan"_s, u"Fleck"_s, u"Permo"_s } },
        { u"waterPump"_s,
            { u"Calpeda"_s, u"DAB"_s, u"Grundfos"_s, u"Pedrollo"_s, u"Salmson"_s, u"Wilo"_s } },
        { u"stove"_s,
            { u"Edilkamin"_s, u"Godin"_s, u"Hase"_s, u"Invicta"_s, u"Jøtul"_s, u"MCZ"_s,
                u"Palazzetti"_s, u"Piazzetta"_s, u"Ravelli"_s, u"Rika"_s, u"Stûv"_s, u"Supra"_s } },
        { u"radiator"_s,
            { u"Acova"_s, u"Airelec"_s, u"Applimo"_s, u"Atlantic"_s, u"Campa"_s, u"Noirot"_s,
                u"Sauter"_s, u"Thermor"_s, u"Zehnder"_s } },
        { u"ventilation"_s,
            { u"Aldes"_s, u"Anjos"_s, u"Atlantic"_s, u"France Air"_s, u"Helios"_s, u"S&P"_s,
                u"Unelvent"_s, u"Zehnder"_s } },
        { u"openings"_s,
            { u"Avidsen"_s, u"BFT"_s, u"Bubendorff"_s, u"Came"_s, u"FAAC"_s, u"Hörmann"_s,
                u"Nice"_s, u"Novoferm"_s, u"Profalux"_s, u"Somfy"_s } },
        { u"security"_s,
            { u"Ajax"_s, u"Avidsen"_s, u"Daitem"_s, u"Diagral"_s, u"Extel"_s, u"Google Nest"_s,
                u"Hager"_s, u"Kidde"_s, u"Legrand"_s, u"Netatmo"_s, u"Somfy"_s, u"Verisure"_s } },
        { u"network"_s,
            { u"ASUS"_s, u"Bouygues Telecom"_s, u"Free"_s, u"Netgear"_s, u"Orange"_s, u"SFR"_s,
                u"Sosh"_s, u"TP-Link"_s } },
        { u"solar"_s,
            { u"DualSun"_s, u"Enphase"_s, u"Fronius"_s, u"Huawei"_s, u"Jinko Solar"_s, u"LONGi"_s,
                u"SMA"_s, u"SunPower"_s, u"Systovi"_s, u"Trina Solar"_s, u"Voltec Solar"_s } },
        { u"charger"_s,
            { u"ABB"_s, u"Easee"_s, u"Hager"_s, u"Legrand"_s, u"Schneider Electric"_s, u"Tesla"_s,
                u"Wallbox"_s, u"Zaptec"_s } },
        { u"pool"_s, { u"AstralPool"_s, u"Hayward"_s, u"Pentair"_s, u"Speck"_s, u"Zodiac"_s } },
        { u"mower"_s,
            { u"Ambrogio"_s, u"Bosch"_s, u"Gardena"_s, u"Honda"_s, u"Husqvarna"_s, u"Segway"_s,
                u"Stihl"_s, u"Worx"_s } },
        { u"irrigation"_s,
            { u"Claber"_s, u"Gardena"_s, u"Hunter"_s, u"Orbit"_s, u"Rain Bird"_s, u"Toro"_s } },
        { u"wine"_s,
            { u"Avintage"_s, u"Climadiff"_s, u"EuroCave"_s, u"Haier"_s, u"La Sommelière"_s,
                u"Liebherr"_s } },
    };
    return table;
}

namespace {

// Vehicle types compare exactly; every type that is not a two-wheeler, a motorhome or a
// bicycle ("Voiture", "Utilitaire", "Autre", none) is offered the cars and vans.
const MakeTable &_catalog(const QString &vehicleType)
{
    // The comparison is case-sensitive: "moto" in lower case would fall through to the cars.
    if (vehicleType == u"Moto"_s || vehicleType == u"Scooter"_s)
        return _motorbikes();
    if (vehicleType == u"Camping-car"_s)
        return _motorhomes();
    if (vehicleType == u"Vélo"_s)
        return _bikes();
    return _cars();
}

// Suggestions sort by code units, not by locale: "DS" before "Dacia", "MG" before "Mazda".
QStringList sortedUnique(QStringList texts)
{
    // The sort has to come first, since std::unique only drops equal neighbours. QString compares
    // UTF-16 code units, which puts capitals before lower-case letters and accented letters after
    // z.
    std::sort(texts.begin(), texts.end());
    // std::unique moves the kept texts to the front and returns their new end; without the erase,
    // leftover entries would remain at the back of the list.
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

} // namespace

// Reads only the names from the chosen table, so a make without models is offered like the others.
// The result is a new list, which the caller may change without touching the table.
QStringList makesFor(const QString &vehicleType)
{
    QStringList makes;
    for (const VehicleMake &make : _catalog(vehicleType))
        makes.append(make.name);
    return sortedUnique(makes);
}

// The make is sought only in the table of the given type, so the type should be the one the make
// was chosen under. "Honda" gives motorbikes with "Moto", cars with "Voiture" and nothing with
// "Vélo".
QStringList modelsFor(const QString &vehicleType, const QString &make)
{
    // The given make and the table names are both folded before they are compared. Only the given
    // text is trimmed, because the table names have no spaces around them.
    const QString key = fold(make).trimmed();
    // Blank text ends here, without a search of the table.
    if (key.isEmpty())
        return {};
    for (const VehicleMake &known : _catalog(vehicleType)) {
        // The whole name must be equal, so a partly typed "Peug" finds nothing. "Peugeot" with
        // "Moto" finds nothing either, as that table has "Peugeot Motocycles".
        if (fold(known.name) == key)
            return known.models;
    }
    // An unknown make and a known make without models look the same to the caller: both give an
    // empty list.
    return {};
}

// Works in two steps: the name picks at most one category, then the makes of that category are
// gathered, or those of all categories when none fits. "Chaudière" picks boiler and gets the makes
// from "Ariston" to "Viessmann"; "Aspirateur" holds no keyword and gets every make.
QStringList makesOfAppliance(const QString &name)
{
    // Padding with spaces lets the keywords that begin or end with one (" pac ", " box ")
    // match whole words only.
    const QString key = u" "_s + fold(name.trimmed()) + u" "_s;
    // Empty stands for no category found, which works because no row of the keyword table has an
    // empty category name.
    QString found;
    for (const ApplianceCategory &category : applianceKeywords()) {
        // This is a plain substring search, so a keyword also counts inside a longer word:
        // "radiateur" is found in "radiateurs". One matching keyword is enough for the row.
        const bool matches = std::any_of(category.keywords.cbegin(), category.keywords.cend(),
            [&key](const QString &keyword) { return key.contains(keyword); });
        if (matches) {
            found = category.category;
            // Keeps the first match. "Alarme de piscine" fits pool and, further down, security;
            // without the break the later row would overwrite the earlier one and the pool makes
            // would be lost.
            break;
        }
    }

    QStringList makes;
    for (const ApplianceMakes &row : makesByCategory()) {
        // With a category found, one row passes; with none, all rows pass, so an unusual name
        // still gets suggestions instead of an empty list.
        if (found.isEmpty() || row.category == found)
            makes.append(row.makes);
    }
    // Removing duplicates matters when all rows are merged: "Bosch" then comes in four times, from
    // appliances, cooking, boiler and mower, and leaves once.
    return sortedUnique(makes);
}

// Species are compared exactly, capitals included. The list keeps the order written, with the care
// of the species first and two common entries last: "Chien" has ten of its own and so gets twelve.
QStringList petCareFor(const QString &species)
{
    QStringList care;
    if (species == u"Chien"_s) {
        care = { u"Vaccin CHPPiL"_s, u"Vaccin contre la rage"_s,
            u"Vaccin contre la toux du chenil"_s, u"Vaccin contre la maladie de Lyme"_s,
            u"Vaccin contre la piroplasmose"_s, u"Vermifuge"_s,
            u"Antiparasitaire (puces, tiques)"_s, u"Toilettage"_s, u"Coupe des griffes"_s,
            u"Détartrage"_s };
    } else if (species == u"Chat"_s) {
        care = { u"Vaccin typhus-coryza"_s, u"Vaccin contre la leucose"_s,
            u"Vaccin contre la rage"_s, u"Vaccin contre la chlamydiose"_s, u"Vermifuge"_s,
            u"Antiparasitaire (puces, tiques)"_s, u"Coupe des griffes"_s, u"Détartrage"_s };
    } else if (species == u"Lapin"_s || species == u"Rongeur"_s) {
        care = { u"Vaccin myxomatose et VHD"_s, u"Coupe des griffes"_s, u"Contrôle des dents"_s,
            u"Antiparasitaire"_s };
    } else if (species == u"Cheval"_s) {
        care = { u"Vaccin grippe et tétanos"_s, u"Vermifuge"_s, u"Maréchal-ferrant"_s,
            u"Contrôle des dents"_s };
    } else if (species == u"Poisson"_s) {
        care = { u"Changement de l’eau"_s, u"Nettoyage du filtre"_s };
    } else {
        // Any other species, or none, gets two general treatments. With the two entries added
        // below, the result has at least four suggestions for every species.
        care = { u"Vermifuge"_s, u"Antiparasitaire"_s };
    }
    // The common entries are added after the branches because each branch assigns the whole list
    // and would discard anything put in earlier.
    care.append(u"Visite chez le vétérinaire"_s);
    care.append(u"Pesée"_s);
    return care;
}

// Hands out a reference to one of three static lists, so nothing is copied unless the caller does
// it. The order is the one written here, not sorted as the makes are. "Camping-car" has its own
// make table but shares the operations of the cars.
const QStringList &vehicleOperations(const QString &vehicleType)
{
    // All three lists are built at the first call, whatever the type asked for, since their
    // definitions are reached before the tests.
    static const QStringList motorbike { u"Vidange"_s, u"Filtre à huile"_s, u"Filtre à air"_s,
        u"Bougies"_s, u"Kit chaîne"_s, u"Graissage de la chaîne"_s, u"Plaquettes de frein avant"_s,
        u"Plaquettes de frein arrière"_s, u"Liquide de frein"_s, u"Pneu avant"_s, u"Pneu arrière"_s,
        u"Batterie"_s, u"Liquide de refroidissement"_s, u"Courroie de transmission"_s,
        u"Galets de variateur"_s, u"Révision constructeur"_s };
    static const QStringList bicycle { u"Chambre à air"_s, u"Pneu avant"_s, u"Pneu arrière"_s,
        u"Plaquettes ou patins de frein"_s, u"Chaîne"_s, u"Cassette"_s, u"Câbles et gaines"_s,
        u"Réglage des dérailleurs"_s, u"Réglage des freins"_s, u"Batterie"_s,
        u"Révision complète"_s };
    static const QStringList car { u"Vidange"_s, u"Filtre à huile"_s, u"Filtre à air"_s,
        u"Filtre d’habitacle"_s, u"Filtre à carburant"_s, u"Bougies"_s, u"Pneus avant"_s,
        u"Pneus arrière"_s, u"Permutation des pneus"_s, u"Géométrie / parallélisme"_s,
        u"Plaquettes de frein avant"_s, u"Plaquettes de frein arrière"_s, u"Disques de frein"_s,
        u"Liquide de frein"_s, u"Batterie"_s, u"Courroie de distribution"_s,
        u"Courroie d’accessoires"_s, u"Liquide de refroidissement"_s,
        u"Recharge de climatisation"_s, u"Balais d’essuie-glace"_s, u"Amortisseurs"_s,
        u"Embrayage"_s, u"Ampoules"_s, u"Contrôle technique"_s, u"Révision constructeur"_s };
    // Scooters share this list with motorbikes, so it holds chain entries as well as "Galets de
    // variateur", and each rider sees some that may not apply.
    if (vehicleType == u"Moto"_s || vehicleType == u"Scooter"_s)
        return motorbike;
    if (vehicleType == u"Vélo"_s)
        return bicycle;
    // Every remaining type ends here, including "Utilitaire", "Autre" and an empty one, so the
    // caller never gets an empty list.
    return car;
}

// Takes no argument: the same sixteen suggestions serve every home, in the order written. The list
// must stay static because a reference to it is returned.
const QStringList &homeOperations()
{
    static const QStringList operations { u"Entretien de la chaudière"_s, u"Ramonage"_s,
        u"Nettoyage des gouttières"_s, u"Détartrage du chauffe-eau"_s, u"Purge des radiateurs"_s,
        u"Nettoyage des filtres de la VMC"_s, u"Entretien de la pompe à chaleur"_s,
        u"Joints de la douche"_s, u"Joints de fenêtres"_s, u"Démoussage de la toiture"_s,
        u"Vidange de la fosse septique"_s, u"Entretien de la climatisation"_s,
        u"Test des détecteurs de fumée"_s, u"Graissage des volets et serrures"_s,
        u"Traitement de la terrasse"_s, u"Élagage"_s };
    return operations;
}

// The start of the list depends on the age group and the last four entries are common. A child
// gets 6 + 4 = 10 suggestions, an adult 4 + 4 = 8. "Rappel DTP" stands in both starts, so a change
// to its wording has to be made twice.
QStringList personCare(bool child)
{
    // Both arms name QStringList because a bare braced list cannot be an operand of the
    // conditional operator.
    QStringList care = child ? QStringList { u"Visite chez le pédiatre"_s, u"Vaccin ROR"_s,
        u"Rappel DTP"_s, u"Vaccin contre le méningocoque"_s, u"Vaccin HPV"_s, u"Bilan de santé"_s }
                             : QStringList { u"Consultation médecin"_s, u"Rappel DTP"_s,
                                   u"Vaccin contre la grippe"_s, u"Prise de sang"_s };
    // append with a list adds its items one after the other at the end, so the specialists follow
    // the care of the age group.
    care.append({ u"Dentiste"_s, u"Ophtalmologue"_s, u"Orthodontiste"_s, u"Kinésithérapeute"_s });
    // Returned by value, unlike the operation lists, because it is put together anew at each call.
    return care;
}

} // namespace toravel

import QtQuick
import Halvix

// The catalogue's countries, one row each (CountryRow); the rows reach the selection through
// this list, their parent.
CatalogueColumn {
    id: countryList

    Repeater {
        model: countryList.selection.countries
        CountryRow {}
    }
}

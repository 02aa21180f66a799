-- The IR-code database: four tables, their stored order being rowid order.
-- The indexes keep every look-up as cheap in a large database as in a small.
CREATE TABLE "Manufacturers" (id INTEGER, name TEXT, RecordType INTEGER);
CREATE TABLE "Device Types" (DeviceTypeid INTEGER, name TEXT, RecordType INTEGER);
CREATE TABLE "Devices" (DeviceID INTEGER, DeviceTypeid INTEGER, ManufacturerID INTEGER, IManufacturerID INTEGER,
                        Model TEXT, RecordType INTEGER);
CREATE TABLE "IR Codes" (DeviceID INTEGER, ButtonID INTEGER, FunctionID INTEGER, Label TEXT, FullText TEXT,
                         Details TEXT, Carrier INTEGER, OnceCounter INTEGER, RepeatCounter INTEGER, IRcode TEXT,
                         RecordType INTEGER);
CREATE INDEX "Manufacturers by name" ON "Manufacturers" (name COLLATE NOCASE);
CREATE INDEX "Device Types by name" ON "Device Types" (name COLLATE NOCASE);
CREATE INDEX "Devices by model" ON "Devices" (Model COLLATE NOCASE);
CREATE INDEX "Devices by manufacturer" ON "Devices" (ManufacturerID);
CREATE INDEX "Devices by type" ON "Devices" (DeviceTypeid);
CREATE INDEX "IR Codes by key" ON "IR Codes" (ButtonID, FunctionID, Label COLLATE NOCASE);
CREATE INDEX "IR Codes by device" ON "IR Codes" (DeviceID);

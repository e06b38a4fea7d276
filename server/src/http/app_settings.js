'use strict';
// The version answer's values: current version, links, support contacts and the maintenance switch.
// Values set with /dev/app_version are kept in the database; the --app-version and --maintenance
// flags hold for one run only and give way to a later /dev/app_version change of the same key.
const { ok } = require('./envelope');

const DEFAULT_APP_SETTINGS = Object.freeze({
  value: 5,
  apk_link: '',
  undermaintenance: 'N',
  note: '',
  website_link: '',
  number: '+91 00000 00000',
  email: 'support@example.com',
});

class AppSettings {
  // `publicUrl` gives the server's own address, the website link when none is set.
  constructor(db, { publicUrl = () => '', overrides = {} } = {}) {
    this.publicUrl = publicUrl;
    this.overrides = { ...overrides };
    this.get = db.prepare("SELECT value FROM settings WHERE key = 'app_version'");
    this.put = db.prepare(
      "INSERT INTO settings (key, value) VALUES ('app_version', ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
    );
  }

  stored() {
    const row = this.get.get();
    return row ? JSON.parse(row.value) : {};
  }

  current() {
    const settings = { ...DEFAULT_APP_SETTINGS, ...this.stored(), ...this.overrides };
    if (!settings.website_link) settings.website_link = `${this.publicUrl()}/`;
    return settings;
  }

  update(changes) {
    for (const key of Object.keys(changes)) delete this.overrides[key];
    this.put.run(JSON.stringify({ ...this.stored(), ...changes }));
    return this.current();
  }
}

// Start-up overrides from the command-line options.
function overridesFrom(options) {
  const overrides = {};
  if (options.appVersion !== undefined) overrides.value = options.appVersion;
  if (options.maintenance) overrides.undermaintenance = 'Y';
  if (options.maintenanceNote !== undefined) overrides.note = options.maintenanceNote;
  return overrides;
}

function appVersionRoute(ctx) {
  return (req, res) => ok(res, 'App version', ctx.appSettings.current());
}

module.exports = { AppSettings, DEFAULT_APP_SETTINGS, appVersionRoute, overridesFrom };

/* A small demo company: a metal workshop with a day and a night shift.
   Dates are relative to the moment the demo database is made, so that it looks alive. */

INSERT INTO KUNDEN (KDNUMM, KDNAME1, KDNAME2, KDSTRAS, KDPLZ, KDORT, KDTEL1, KDAKTIV)
  VALUES ('K1000', 'Bergmann Fördertechnik GmbH', 'Werk Süd', 'Industriestraße 12', '70469', 'Stuttgart', '0711 80 40 10', 1);
INSERT INTO KUNDEN (KDNUMM, KDNAME1, KDSTRAS, KDPLZ, KDORT, KDTEL1, KDAKTIV)
  VALUES ('K1001', 'Hofer Landtechnik AG', 'Am Anger 3', '6020', 'Innsbruck', '0512 33 21 00', 1);
INSERT INTO KUNDEN (KDNUMM, KDNAME1, KDSTRAS, KDPLZ, KDORT, KDTEL1, KDAKTIV)
  VALUES ('K1002', 'Stadtwerke Lindau', 'Seepromenade 1', '88131', 'Lindau', '08382 70 40', 1);
INSERT INTO KUNDEN (KDNUMM, KDNAME1, KDSTRAS, KDPLZ, KDORT, KDAKTIV)
  VALUES ('K1003', 'Maier & Söhne Bau KG', 'Lehmgrube 7', '87435', 'Kempten', 0);

INSERT INTO KDANSPRECH (KAID, KAKDNUMM, KANAME, KAORT, KAPLZ) VALUES (1, 'K1000', 'Frau Keller', 'Stuttgart', '70469');
INSERT INTO KDANSPRECH (KAID, KAKDNUMM, KANAME, KAORT, KAPLZ) VALUES (2, 'K1002', 'Herr Brugger', 'Lindau', '88131');

INSERT INTO LIEFERAN (LINUMM, LINAME1, LISTRAS, LIPLZ, LIORT, LITEL1)
  VALUES ('L200', 'Stahlhandel Ostalb GmbH', 'Hüttenweg 4', '73430', 'Aalen', '07361 55 60');
INSERT INTO LIEFERAN (LINUMM, LINAME1, LISTRAS, LIPLZ, LIORT, LITEL1)
  VALUES ('L201', 'Schrauben Wörle', 'Gewerbepark 9', '86899', 'Landsberg', '08191 91 22');
INSERT INTO LIEFERAN (LINUMM, LINAME1, LIPLZ, LIORT)
  VALUES ('L202', 'Schweißtechnik Brandl', '4020', 'Linz');

/* Activities: P and R on orders, O on offers, I internal, U vacation. The search lists
   those whose TARMTAT is their own number. */
INSERT INTO TAETIGKE VALUES ('10', 'Zuschnitt',        'P', 0, 'FER', 0, '...', '10');
INSERT INTO TAETIGKE VALUES ('20', 'Schweißen',        'P', 1, 'FER', 0, 'SCH', '20');
INSERT INTO TAETIGKE VALUES ('25', 'Lackieren',        'P', 0, 'FER', 0, 'SCH', '25');
INSERT INTO TAETIGKE VALUES ('30', 'Regiearbeit',      'R', 0, 'REG', 0, '...', '30');
INSERT INTO TAETIGKE VALUES ('40', 'Angebotsplanung',  'O', 0, 'KON', 0, '...', '40');
INSERT INTO TAETIGKE VALUES ('45', 'Aufmaß vor Ort',   'O', 1, 'KON', 0, 'WEG', '45');
INSERT INTO TAETIGKE VALUES ('50', 'Werkstatt reinig.','I', 0, 'GEM', 0, '...', '50');
INSERT INTO TAETIGKE VALUES ('51', 'Schulung',         'I', 0, 'GEM', 0, '...', '51');
INSERT INTO TAETIGKE VALUES ('60', 'Montage',          'P', 0, 'MON', 1, 'WEG', '60');
INSERT INTO TAETIGKE VALUES ('61', 'Montage Nacharb.', 'P', 0, 'MON', 1, 'WEG', '60');
INSERT INTO TAETIGKE VALUES ('70', 'Stückprüfung',     'P', 0, 'FER', 0, 'STK', '70');
INSERT INTO TAETIGKE VALUES ('90', 'Urlaub',           'U', 0, 'ABW', 0, '...', '90');

/* Allowance codes of each unit. */
INSERT INTO TABZL VALUES ('SCH', 'STD', 'Schmutzzulage');
INSERT INTO TABZL VALUES ('WEG', 'STD', 'Wegzulage');
INSERT INTO TABZL VALUES ('MON', '%',   'Montagezuschlag');
INSERT INTO TABZL VALUES ('NAC', '%',   'Nachtzuschlag');
INSERT INTO TABZL VALUES ('STK', 'STK', 'Stückzulage');

/* Planned and actual hours per offer and activity. */
INSERT INTO AUFSSTD VALUES ('OF26001', '10', 'FER', 12, 4.5);
INSERT INTO AUFSSTD VALUES ('OF26001', '20', 'FER', 30, 18.25);
INSERT INTO AUFSSTD VALUES ('OF26001', '60', 'MON', 16, 0);
INSERT INTO AUFSSTD VALUES ('OF26002', '20', 'FER', 8, 9.5);
INSERT INTO AUFSSTD VALUES ('OF26003', '20', 'FER', 20, 6);
INSERT INTO AUFSSTD VALUES ('OF26004', '10', 'FER', 6, 0);
INSERT INTO AUFSSTD VALUES ('OF26010', '40', 'KON', 4, 1.5);

/* Shifts: day shift with a paid and an unpaid break; night shift from 22:00 to 06:00,
   kept twelve hours shifted (10.0 to 18.0) as night bookings are. Weekends are all overtime. */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE VARIABLE TAG INTEGER = 1;
BEGIN
  WHILE (TAG <= 7) DO
  BEGIN
    IF (TAG <= 5) THEN
    BEGIN
      INSERT INTO SCHICHTEN VALUES ('TAG', :TAG, 7.0, 16.0, 9.0, 9.25, 1, 12.0, 12.5, 0, 0, 0, 0, 0, 0, 0,
                                    6.0, 17.0, 'UE1', 8.0, 15.0);
      INSERT INTO SCHICHTEN VALUES ('NACHT', :TAG, 10.0, 18.0, 14.0, 14.5, 0, 16.0, 16.25, 1, 0, 0, 0, 0, 0, 0,
                                    10.0, 18.0, 'UE2', NULL, NULL);
    END
    ELSE
    BEGIN
      INSERT INTO SCHICHTEN VALUES ('TAG', :TAG, 7.0, 12.0, 9.0, 9.25, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 'UE3', NULL, NULL);
      INSERT INTO SCHICHTEN VALUES ('NACHT', :TAG, 10.0, 16.0, 14.0, 14.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 'UE3', NULL, NULL);
    END
    TAG = TAG + 1;
  END
END^
SET TERM ; ^

/* The days of the demo: orders, employees, rosters and bookings lie relative to the moment the
   demo is made, DEMO_NOW when the caller sets it (tools/make-db --at), else now. Huber (1001)
   and Wagner (1002) are at work since 07:00 that day, or since two hours before the moment
   when that is earlier, but not before midnight: the demo's first report is never before the
   work start, at whatever hour the demo is made. */
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE VARIABLE MOMENT TIMESTAMP;
  DECLARE VARIABLE TODAY DATE;
  DECLARE VARIABLE ARRIVAL TIMESTAMP;
BEGIN
  MOMENT = COALESCE(CAST(RDB$GET_CONTEXT('USER_SESSION', 'DEMO_NOW') AS TIMESTAMP), CURRENT_TIMESTAMP);
  TODAY = CAST(MOMENT AS DATE);
  ARRIVAL = DATEADD(MAXVALUE(0, MINVALUE(7, EXTRACT(HOUR FROM MOMENT) - 2)) HOUR TO CAST(TODAY AS TIMESTAMP));

  /* Offers and orders: open, closed, production closed, and an offer without order. */
  INSERT INTO AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASABGESCHL, ASFERTABG, ASMONTZULG, AKDNUMM_AID)
    VALUES ('OF26001', 'A100', 'K1000', 'Rollenbahn 12 m',         :TODAY + 21, NULL, NULL, 'MON', 1);
  INSERT INTO AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASABGESCHL, ASFERTABG, ASMONTZULG)
    VALUES ('OF26002', 'A101', 'K1001', 'Schutzgitter Mähwerk',    :TODAY + 7, NULL, NULL, '...');
  INSERT INTO AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASABGESCHL, ASFERTABG, ASMONTZULG)
    VALUES ('OF26003', 'A102', 'K1002', 'Geländer Seebrücke',      :TODAY - 3, NULL, NULL, 'MON');
  INSERT INTO AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASABGESCHL, ASFERTABG, ASMONTZULG)
    VALUES ('OF26004', 'A103', 'K1000', 'Wartungsbühne',           :TODAY + 40, NULL, NULL, 'MON');
  INSERT INTO AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASABGESCHL, ASFERTABG, ASMONTZULG)
    VALUES ('OF25090', 'A090', 'K1003', 'Treppe Lagerhalle',       :TODAY - 60, :TODAY - 30, :TODAY - 45, '...');
  INSERT INTO AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASABGESCHL, ASFERTABG, ASMONTZULG)
    VALUES ('OF26005', 'A104', 'K1001', 'Anhängerkupplung Serie',  :TODAY + 2, NULL, :TODAY - 1, '...');
  INSERT INTO AUFTRAG (AOFNUMM, ANUMM, AKDNUMM, ASGEGENST, ASFERTDAT, ASABGESCHL, ASFERTABG, ASMONTZULG)
    VALUES ('OF26010', NULL, 'K1002', 'Angebot Fahrradständer',   :TODAY + 14, NULL, NULL, '...');

  /* Employees: two are at work since the arrival, one has a note, one has left. */
  INSERT INTO MITARBEI (MINUMM, MINAME, MINAME2, MIURLAB, MITATSTART, MIARBSTART)
    VALUES ('1001', 'Huber Josef', 'Schlosserei', :TODAY - 400, :ARRIVAL, :ARRIVAL);
  INSERT INTO MITARBEI (MINUMM, MINAME, MINAME2, MIURLAB, MITATSTART, MIARBSTART)
    VALUES ('1002', 'Wagner Anna', 'Schweißerei', :TODAY - 900, :ARRIVAL, :ARRIVAL);
  INSERT INTO MITARBEI (MINUMM, MINAME, MIURLAB, MIZMKTEXT)
    VALUES ('1003', 'Öztürk Mehmet', :TODAY - 200, 'Bitte morgen um 7:30 Uhr zur Sicherheitsunterweisung kommen.');
  INSERT INTO MITARBEI (MINUMM, MINAME, MIURLAB) VALUES ('1004', 'Brandstätter Lisa', :TODAY - 1500);
  INSERT INTO MITARBEI (MINUMM, MINAME, MIURLAB) VALUES ('1005', 'Kofler Stefan', :TODAY - 700);
  INSERT INTO MITARBEI (MINUMM, MINAME, MIURLAB) VALUES ('1006', 'Nowak Petra', :TODAY - 90);
  INSERT INTO MITARBEI (MINUMM, MINAME, MINAME2, MIURLAB) VALUES ('1007', 'Gruber Franz', 'Montage', :TODAY - 2500);
  INSERT INTO MITARBEI (MINUMM, MINAME, MINAME2, MIURLAB) VALUES ('1008', 'Schmid Thomas', 'Nachtschicht', :TODAY - 800);
  INSERT INTO MITARBEI (MINUMM, MINAME, MINAME2, MIURLAB) VALUES ('1009', 'Weiß Sabine', 'Nachtschicht', :TODAY - 300);
  INSERT INTO MITARBEI (MINUMM, MINAME, MIURLAB) VALUES ('1010', 'Lechner Markus', :TODAY - 50);
  INSERT INTO MITARBEI (MINUMM, MINAME, MIURLAB) VALUES ('1011', 'Pichler Eva', :TODAY - 1100);
  INSERT INTO MITARBEI (MINUMM, MINAME, MIURLAB, MIAUSTR) VALUES ('1012', 'Berger Karl', :TODAY - 3000, :TODAY - 120);

  INSERT INTO MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) VALUES ('1001', :TODAY, CAST(:ARRIVAL AS TIME));
  INSERT INTO MIZEIT (MZMINUMM, MZDATUM, MZKOMMT) VALUES ('1002', :TODAY, CAST(:ARRIVAL AS TIME));

  /* Rosters: everybody on the day shift since last year, the night workers since last month. */
  INSERT INTO DIENSTPL SELECT MINUMM, :TODAY - 365, 'TAG' FROM MITARBEI;
  INSERT INTO DIENSTPL VALUES ('1008', :TODAY - 30, 'NACHT');
  INSERT INTO DIENSTPL VALUES ('1009', :TODAY - 30, 'NACHT');

  /* Some bookings of the last days, so that the week's sums show. */
  INSERT INTO ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZEPAUBEZ, ZETARMTAT, ZEOFNUMM)
    VALUES ('1001', :TODAY - 1, 7.0, 12.0, 0, 0.25, '20', 'OF26001');
  INSERT INTO ZEITERFA (ZEMINUMM, ZEAUFZDAT, ZEANFANG, ZEENDE, ZEPAUSEN, ZEPAUBEZ, ZETARMTAT, ZEOFNUMM)
    VALUES ('1001', :TODAY - 1, 12.0, 16.0, 0.5, 0, '10', 'OF26001');
END^
SET TERM ; ^

INSERT INTO MATERIAL VALUES ('S235-R40', 'Rundstahl 40 mm');

/* The suite's settings for the terminal: five minutes of tolerance at both ends. */
INSERT INTO INIFILE VALUES ('DEF_LOHN', 'BDETOLANFA', '5');
INSERT INTO INIFILE VALUES ('DEF_LOHN', 'BDETOLENDE', '5');
INSERT INTO INIFILE VALUES ('DEF_LOHN', 'BDEIMMERRUNDEN', '0');

/* The suite's folders; the rest fall back to the data directory. */
INSERT INTO PFADE VALUES (17, '$DATEN\ZMK');
INSERT INTO PFADE VALUES (41, '$DATEN\Mitarbeiter\$MITARBEITER');
INSERT INTO PFADE VALUES (49, '$DATEN\Offerte\$OFNUMM\Dokumente');
INSERT INTO PFADE VALUES (55, '$DATEN\Sicherung');

COMMIT;

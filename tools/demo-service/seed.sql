-- The demo service's first state: the channel line-up, two packages, a demo
-- account, prepaid cards and a few sessions. The service runs this once, when
-- it creates its database; edit it and start with an empty --data folder to
-- see the change. Everything here is invented.

CREATE TABLE channel_group (
  id INTEGER PRIMARY KEY,      -- order of the groups in the catalogue
  name TEXT NOT NULL
);

CREATE TABLE channel (
  id TEXT PRIMARY KEY,         -- sent back by the client's access check
  group_id INTEGER NOT NULL REFERENCES channel_group(id),
  position INTEGER NOT NULL,   -- order inside the group
  name TEXT NOT NULL,
  vip INTEGER NOT NULL,        -- 0 free, 1 paid
  colour TEXT NOT NULL,        -- test-card colour, #rrggbb
  -- How the catalogue offers the channel, the end of its address
  -- URL/live/ID.<stream>: 'mjpg' the service's MJPEG test card, 'm3u8' live
  -- HLS, 'ts' an MPEG-TS stream (both H.264 + AAC, encoded while watched).
  stream TEXT NOT NULL DEFAULT 'mjpg' CHECK (stream IN ('mjpg', 'm3u8', 'ts'))
);

CREATE TABLE package (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL
);

CREATE TABLE package_channel (
  package_id INTEGER NOT NULL REFERENCES package(id),
  channel_id TEXT NOT NULL REFERENCES channel(id),
  PRIMARY KEY (package_id, channel_id)
);

CREATE TABLE account (
  name TEXT PRIMARY KEY,
  password TEXT NOT NULL
);

-- A card is bound to at most one account; its package then belongs to it.
CREATE TABLE card (
  number TEXT PRIMARY KEY,
  password TEXT NOT NULL,
  package_id INTEGER NOT NULL REFERENCES package(id),
  account TEXT REFERENCES account(name)
);

CREATE TABLE session (
  uuid TEXT PRIMARY KEY,
  account TEXT REFERENCES account(name),   -- NULL until a login
  opened TEXT NOT NULL,
  last_seen TEXT NOT NULL
);

CREATE TABLE usage_report (
  id INTEGER PRIMARY KEY,
  time TEXT NOT NULL,
  query TEXT NOT NULL
);

CREATE TABLE setting (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);

INSERT INTO setting VALUES ('announced_version', '1.5.0.2');

INSERT INTO channel_group VALUES
  (1, '뉴스'),
  (2, '드라마'),
  (3, '스포츠'),
  (4, '예능·음악'),
  (5, '어린이'),
  (6, '다큐멘터리'),
  (7, '라이브 HLS'),
  (8, '라이브 TS');

-- Free channels first in each group, then the paid ones. Names of more than
-- 18 characters (free) or 16 (paid) are shortened in the client's tree.
INSERT INTO channel (id, group_id, position, name, vip, colour) VALUES
  ('101', 1, 1, '한빛 뉴스', 0, '#1f4e9c'),
  ('102', 1, 2, '누리 24 뉴스', 0, '#2a7ab8'),
  ('103', 1, 3, '바다 경제 방송', 0, '#3b8f6e'),
  ('104', 1, 4, '세계 소식과 오늘의 날씨 종합 채널', 0, '#4a6fa5'),
  ('105', 1, 5, '한빛 뉴스 플러스', 1, '#173a75'),
  ('201', 2, 1, '별빛 드라마', 0, '#9c2a5e'),
  ('202', 2, 2, '달빛 시네마', 1, '#7d1f3f'),
  ('203', 2, 3, '그리운 옛날 드라마 다시 보기 채널', 1, '#b04a7a'),
  ('204', 2, 4, '로맨스 TV', 1, '#c2185b'),
  ('205', 2, 5, '사극 전문 방송', 0, '#8e4b2a'),
  ('301', 3, 1, '초록 스포츠', 0, '#2e7d32'),
  ('302', 3, 2, '야구 중계', 1, '#1b5e20'),
  ('303', 3, 3, '축구와 농구 생중계 전문 스포츠 채널', 1, '#43a047'),
  ('304', 3, 4, '골프 앤 레저', 1, '#689f38'),
  ('305', 3, 5, '바둑 TV', 0, '#5d4037'),
  ('401', 4, 1, '웃음 가득 예능', 0, '#f57c00'),
  ('402', 4, 2, '노래방 뮤직', 0, '#ef6c00'),
  ('403', 4, 3, '한국 전통 국악과 클래식 음악 채널', 1, '#bf360c'),
  ('404', 4, 4, '케이팝 스테이지', 1, '#e65100'),
  ('405', 4, 5, '요리 천국', 0, '#ff8f00'),
  ('501', 5, 1, '꿈나무 어린이', 0, '#fbc02d'),
  ('502', 5, 2, '만화 동산', 0, '#f9a825'),
  ('503', 5, 3, '유아 교육 방송', 1, '#c0ca33'),
  ('504', 5, 4, '어린이 영어 놀이터와 동요 채널 모음', 0, '#afb42b'),
  ('505', 5, 5, '애니메이션 월드', 1, '#9e9d24'),
  ('601', 6, 1, '자연 다큐', 0, '#00796b'),
  ('602', 6, 2, '역사 탐험', 1, '#00695c'),
  ('603', 6, 3, '우주와 과학의 신비를 찾아 떠나는 여행', 1, '#004d40'),
  ('604', 6, 4, '여행 채널', 0, '#0097a7'),
  ('605', 6, 5, '동물 왕국', 1, '#00838f');

-- Live channels with picture and sound (H.264 + AAC). Each sounds its own tone,
-- 200 Hz + 10 Hz × (id mod 100): 300 Hz for 710 … 1000 Hz for 880.
INSERT INTO channel VALUES
  ('710', 7, 1, '한빛 라이브', 0, '#1565c0', 'm3u8'),
  ('720', 7, 2, '누리 라이브 24', 0, '#00897b', 'm3u8'),
  ('730', 7, 3, '달빛 라이브 시네마', 1, '#6a1b9a', 'm3u8'),
  ('740', 7, 4, '초록 스포츠 라이브', 1, '#2e7d32', 'm3u8'),
  ('850', 8, 1, '바다 라이브', 0, '#0277bd', 'ts'),
  ('860', 8, 2, '꿈나무 라이브', 0, '#f57f17', 'ts'),
  ('870', 8, 3, '케이팝 라이브 스테이지', 1, '#d84315', 'ts'),
  ('880', 8, 4, '자연 다큐 라이브', 1, '#00695c', 'ts');

INSERT INTO package VALUES
  (1, '기본 패키지'),
  (2, '프리미엄 패키지');

-- The basic package holds a few paid channels; the premium one holds them all.
INSERT INTO package_channel VALUES
  (1, '105'), (1, '202'), (1, '302'), (1, '503'), (1, '730');
INSERT INTO package_channel
  SELECT 2, id FROM channel WHERE vip = 1;

INSERT INTO account VALUES
  ('demo', 'demo1234'),
  ('viewer', 'viewer1234'),
  ('other', 'other1234');

-- 'viewer' holds the basic package; 'other' holds the premium card 3000000003,
-- which therefore cannot be bound by anyone else.
INSERT INTO card VALUES
  ('1000000001', '1111', 1, NULL),
  ('2000000002', '2222', 2, NULL),
  ('3000000003', '3333', 2, 'other'),
  ('4000000004', '4444', 1, 'viewer');

-- Sessions a test can use without authorizing first.
INSERT INTO session VALUES
  ('00000000000000000000000000000001', NULL, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z'),
  ('00000000000000000000000000000002', 'viewer', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z');
